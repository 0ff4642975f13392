// The demo program on a pseudo-terminal of the test's own, crashed on purpose: the terminal must
// be given back (its saved mode, the main screen, the cursor shown) before the process dies, and
// the process must still die by the crash's own signal.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/console/pty.h"

extern char** environ;

namespace talvex::testing {
namespace {

using console::testing::Pty;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kShown = "<CONSOLE DEMO>";
constexpr std::string_view kGiveBack = "\x1b[?25h\x1b[?1049l";  // cursor shown, main screen

// Whether env sets the variable that the NAME=value entry sets.
bool set_in(const std::vector<std::string>& env, std::string_view entry) {
  std::string_view name = entry.substr(0, entry.find('=') + 1);
  for (const std::string& e : env)
    if (e.starts_with(name)) return true;
  return false;
}

// The demo running on the slave of a pty in a session of its own.
class DemoOnPty {
 public:
  // The demo gets args, and the test's environment with extra_env's NAME=value entries put in.
  DemoOnPty(const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
    pty_.resize(25, 80);
    tcgetattr(pty_.slave(), &mode_before_);
    std::vector<std::string> env = extra_env;
    env.emplace_back("TERM=xterm-256color");
    for (char** e = environ; *e; ++e)
      if (!set_in(env, *e)) env.emplace_back(*e);
    std::vector<std::string> argv = {TALVEX_CONSOLE_DEMO};
    argv.insert(argv.end(), args.begin(), args.end());
    start(argv, env);
  }
  ~DemoOnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  const termios& mode_before() const { return mode_before_; }
  termios mode_now() const {
    termios mode{};
    tcgetattr(pty_.slave(), &mode);
    return mode;
  }
  const std::string& output() const { return output_; }
  void type(const std::string& bytes) { pty_.type(bytes); }

  // Reads the demo's output until it holds text; false when five seconds pass without it.
  bool read_until(std::string_view text) {
    for (Clock::time_point end = Clock::now() + std::chrono::seconds(5);; nap()) {
      output_ += pty_.output();
      if (output_.find(text) != std::string::npos) return true;
      if (Clock::now() > end) return false;
    }
  }

  // Waits up to ten seconds for the demo to end, reading its output meanwhile; its wait status,
  // or -1 when it did not end.
  int wait_end() {
    for (Clock::time_point end = Clock::now() + std::chrono::seconds(10); Clock::now() < end; nap()) {
      output_ += pty_.output();
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
    }
    return -1;
  }

 private:
  static void nap() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

  void start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setsid();
      for (int fd : {0, 1, 2}) dup2(pty_.slave(), fd);
      close(pty_.master());
      rlimit no_core{0, 0};  // a crash here is wanted: no core file
      setrlimit(RLIMIT_CORE, &no_core);
      execve(args[0], args.data(), vars.data());
      _exit(127);
    }
  }

  Pty pty_;
  termios mode_before_{};
  pid_t pid_ = -1;
  std::string output_;
};

// The end of the output, escapes made visible, for a failure message.
std::string visible_end(const std::string& output) {
  std::string shown;
  for (char c : output.substr(output.size() > 400 ? output.size() - 400 : 0))
    shown += c == '\x1b' ? std::string("\\e") : std::string(1, c);
  return shown;
}

void expect_terminal_given_back(const DemoOnPty& demo) {
  termios before = demo.mode_before(), now = demo.mode_now();
  EXPECT_TRUE(now.c_lflag & ICANON);
  EXPECT_TRUE(now.c_lflag & ECHO);
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
}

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
  ASSERT_TRUE(demo.read_until(kShown)) << visible_end(demo.output());
  if (sent) kill(demo.pid(), crash.sig);
  else demo.type("!");

  int status = demo.wait_end();
  ASSERT_NE(status, -1) << "the demo did not end";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == crash.sig) << "wait status " << status;
  EXPECT_TRUE(demo.read_until(kGiveBack)) << visible_end(demo.output());
  EXPECT_TRUE(demo.output().ends_with(kGiveBack)) << visible_end(demo.output());
  expect_terminal_given_back(demo);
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
  ASSERT_TRUE(demo.read_until(kShown)) << visible_end(demo.output());
  demo.type("!");
  ASSERT_NE(demo.wait_end(), -1) << "the demo did not end";
  ASSERT_TRUE(demo.read_until(report)) << visible_end(demo.output());
  EXPECT_LT(demo.output().find(kGiveBack), demo.output().find(report)) << visible_end(demo.output());
  expect_terminal_given_back(demo);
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
