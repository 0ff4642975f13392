// The demo program on a pseudo-terminal of the test's own, crashed on purpose: the terminal must
// be given back (its saved mode, the main screen, the cursor shown) before the process dies, and
// the process must still die by the crash's own signal.
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_on_pty.h"

namespace talvex::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own handlers of the crash signals are left out here, so that the signals have
// their default action, as in a build without it; the test below keeps them.
const std::vector<std::string> kNoSanitizerHandlers = {
    "ASAN_OPTIONS=" + std::string(getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "") +
    ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0"};
#else
const std::vector<std::string> kNoSanitizerHandlers;
#endif

struct Crash {
  std::string how;  // the demo's --crash kind, made by the key !; "kill" sends the signal instead
  int sig;
};

void crash_and_check(const Crash& crash) {
  bool sent = crash.how == "kill";
  DemoOnPty demo(sent ? std::vector<std::string>{} : std::vector{"--crash=" + crash.how},
                 kNoSanitizerHandlers);
  ASSERT_TRUE(demo.read_until(kDemoShown)) << demo.visible_end();
  if (sent) kill(demo.pid(), crash.sig);
  else demo.type("!");

  int status = demo.wait_end();
  ASSERT_NE(status, -1) << "the demo did not end";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == crash.sig) << "wait status " << status;
  EXPECT_TRUE(demo.read_until(kDemoGiveBack)) << demo.visible_end();
  EXPECT_TRUE(demo.output().ends_with(kDemoGiveBack)) << demo.visible_end();
  expect_mode_given_back(demo);
}

TEST(ConsoleDemoCrash, TerminalIsGivenBackAndTheProcessDiesByTheSignal) {
  const Crash crashes[] = {
      {"segv", SIGSEGV}, {"bus", SIGBUS},   {"fpe", SIGFPE},  {"ill", SIGILL}, {"stack", SIGSEGV},
      {"kill", SIGSEGV}, {"kill", SIGBUS}, {"kill", SIGFPE}, {"kill", SIGILL},
  };
  for (const Crash& crash : crashes) {
    SCOPED_TRACE(crash.how + " " + strsignal(crash.sig));
    crash_and_check(crash);
  }
}

#if defined(__SANITIZE_ADDRESS__)
void crash_and_expect_report(const std::string& how, const std::string& report) {
  DemoOnPty demo({"--crash=" + how}, {});
  ASSERT_TRUE(demo.read_until(kDemoShown)) << demo.visible_end();
  demo.type("!");
  ASSERT_NE(demo.wait_end(), -1) << "the demo did not end";
  ASSERT_TRUE(demo.read_until(report)) << demo.visible_end();
  EXPECT_LT(demo.output().find(kDemoGiveBack), demo.output().find(report)) << demo.visible_end();
  expect_mode_given_back(demo);
}

// Under AddressSanitizer a crash still gets its report, after the terminal has been given back
// so that it shows on the main screen, and with the fault's own address.
TEST(ConsoleDemoCrash, SanitizerReportFollowsTheTerminalGivenBack) {
  const std::pair<std::string, std::string> crashes[] = {
      {"segv", "AddressSanitizer: SEGV on unknown address 0x000000000000"},
      {"bus", "AddressSanitizer: BUS on unknown address"},
      {"fpe", "AddressSanitizer: FPE on unknown address"},
      {"stack", "AddressSanitizer: stack-overflow on address"},
  };
  for (const auto& [how, report] : crashes) {
    SCOPED_TRACE(how);
    crash_and_expect_report(how, report);
  }
}
#endif

}  // namespace
}  // namespace talvex::testing
