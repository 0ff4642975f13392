// The demo on a pseudo-terminal of the test's own, which answers the start-up queries as a given
// terminal does: what the program then switches on, and what it sends at exit to restore it.
#include <sys/wait.h>

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "runtime/terminal/terminal_probe.h"
#include "tests/e2e/program_on_pty.h"

namespace talvex::testing {
namespace {

using terminal::kFirstQueries;
using terminal::kSecondQueries;

constexpr std::string_view kTakeOver = "\x1b[?1049h\x1b[?1h\x1b=";
constexpr std::string_view kKeypadOff = "\x1b[?1l\x1b>";

struct Terminal {
  const char* name;
  std::optional<std::string> first, second;  // its answers; nullopt: it never answers
  std::string on;                            // what the program switches on
  std::string off;                           // what restores it at exit
};

TEST(ConsoleDemoNegotiation, EnablesWhatTheTerminalAnswersAndRestoresIt) {
  const std::string da = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const Terminal terminals[] = {
      {"kitty", "\x1b[?0u\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c", {}, "\x1b[>1u", "\x1b[<u"},
      {"xterm", "\x1bP>|XTerm(379)\x1b\\" + da, "\x1b[>4;1m" + da, "\x1b[>4;2m", "\x1b[>4;1m"},
      {"device attributes only", da, da, "", ""},
      {"never answers", {}, {}, "", ""},
  };
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.name);
    DemoOnPty demo({}, {"TMUX=", "COLORTERM=", "TALVEX_COLORS="});
    ASSERT_TRUE(demo.read_until(std::string(kTakeOver) + std::string(kFirstQueries))) << demo.visible_end();
    size_t after_first = demo.output().size();
    if (t.first) demo.type(*t.first);
    if (t.second) {
      ASSERT_TRUE(demo.read_until(kSecondQueries, after_first)) << demo.visible_end();
      demo.type(*t.second);
    }
    ASSERT_TRUE(demo.read_until(kDemoShown)) << demo.visible_end();
    const std::string& out = demo.output();
    if (!t.second) {
      EXPECT_EQ(out.find(kSecondQueries), std::string::npos) << "asked kitty about xterm's keys";
    }
    if (!t.on.empty()) {
      EXPECT_NE(out.find(t.on, after_first), std::string::npos) << demo.visible_end();
    }
    for (std::string_view never : {"\x1b[>1u", "\x1b[>4;2m"}) {
      if (never != t.on) {
        EXPECT_EQ(out.find(never), std::string::npos) << demo.visible_end();
      }
    }

    demo.type("q");
    int status = demo.wait_end();
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string give_back = t.off + std::string(kKeypadOff) + "\x1b[0m" + std::string(kDemoGiveBack);
    EXPECT_TRUE(demo.output().ends_with(give_back)) << demo.visible_end();
    expect_mode_given_back(demo);
  }
}

// A key typed while the program waits for answers that never come is not lost.
TEST(ConsoleDemoNegotiation, KeysTypedDuringTheQueriesCount) {
  DemoOnPty demo({}, {"TMUX="});
  ASSERT_TRUE(demo.read_until(kFirstQueries)) << demo.visible_end();
  demo.type("q");
  int status = demo.wait_end();
  ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << demo.visible_end();
}

}  // namespace
}  // namespace talvex::testing
