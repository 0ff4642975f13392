// The demo under an interactive shell with job control, on a pty of the test's own. A stop, sent
// to the foreground job as the terminal sends it for the suspend key, must give the terminal back
// before the job stops (line mode, main screen, cursor shown); fg must take it again (raw mode,
// the alternate screen) and draw the screen in full. A job sent on with bg leaves the terminal to
// the shell until fg brings it back, which sends it no signal. After a SIGSTOP, which no program
// can catch, fg must still bring raw mode and the screen back.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_on_pty.h"

namespace talvex::testing {
namespace {

constexpr std::string_view kPrompt = "PROMPT> ";
constexpr std::string_view kTakeOver = "\x1b[?1049h";  // the alternate screen
constexpr std::string_view kEchoRow = "\x1b[10;";       // the demo writes a key's echo there

struct Shell {
  std::string name;
  std::vector<std::string> argv;  // interactive, without the user's start-up files
};

struct Suspension {
  std::string what;
  int sig;
  bool through_bg;  // bg first: the job goes on in the background
};

const Suspension kSuspensions[] = {
    {"SIGTSTP, then fg", SIGTSTP, false},
    {"SIGTSTP, then bg and fg", SIGTSTP, true},
    {"SIGSTOP, then fg", SIGSTOP, false},
};

// The shell with the demo started from it as its foreground job; the session ends with q, exit.
class DemoUnderShell {
 public:
  explicit DemoUnderShell(const Shell& shell) : shell_(shell.argv, {"PS1=" + std::string(kPrompt)}) {
    EXPECT_TRUE(shell_.read_until(kPrompt)) << shell_.visible_end();
    mark();
    shell_.type(std::string(TALVEX_CONSOLE_DEMO) + "\n");
    EXPECT_TRUE(shell_.read_until(kDemoShown, mark_)) << shell_.visible_end();
    job_ = shell_.foreground();
    EXPECT_NE(job_, shell_.pid()) << "the demo is not a job of its own";
    expect_taken();
  }

  ProgramOnPty& shell() { return shell_; }

  void suspend(const Suspension& s) {
    mark();
    kill(-job_, s.sig);
    ASSERT_TRUE(shell_.read_until(kPrompt, mark_)) << shell_.visible_end();
    if (s.sig != SIGSTOP) {
      size_t given_back = shell_.output().find(kDemoGiveBack, mark_);
      EXPECT_LT(given_back, shell_.output().find(kPrompt, mark_)) << shell_.visible_end();
      expect_mode_given_back(shell_);
    }
    if (s.through_bg) {
      mark();
      shell_.type("bg\n");
      ASSERT_TRUE(shell_.read_until(kPrompt, mark_)) << shell_.visible_end();
      EXPECT_EQ(shell_.output().find(kTakeOver, mark_), std::string::npos)
          << "a job in the background took the terminal";
      expect_mode_given_back(shell_);
    }
  }

  // fg: the terminal taken again and the whole screen drawn after the take-over; a key typed then
  // comes through at once, without Enter.
  void resume() {
    mark();
    shell_.type("fg\n");
    ASSERT_TRUE(shell_.read_until(kTakeOver, mark_)) << shell_.visible_end();
    size_t taken = shell_.output().find(kTakeOver, mark_);
    ASSERT_TRUE(shell_.read_until(kDemoShown, taken)) << shell_.visible_end();
    EXPECT_NE(shell_.output().find("\x1b[2J", taken), std::string::npos) << "not drawn in full";
    expect_taken();
    mark();
    shell_.type("\x1b[C");
    EXPECT_TRUE(shell_.read_until(kEchoRow, mark_)) << "the key did not come through";
  }

  void end() {
    mark();
    shell_.type("q");
    ASSERT_TRUE(shell_.read_until(kPrompt, mark_)) << shell_.visible_end();
    expect_mode_given_back(shell_);
    shell_.type("exit\n");
    EXPECT_NE(shell_.wait_end(), -1) << "the shell did not end";
  }

 private:
  void mark() { mark_ = shell_.output().size(); }

  void expect_taken() {
    termios mode = shell_.mode_now();
    EXPECT_FALSE(mode.c_lflag & (ICANON | ECHO | ISIG)) << "not in raw mode";
  }

  ProgramOnPty shell_;
  pid_t job_ = -1;
  size_t mark_ = 0;
};

TEST(ConsoleDemoSuspend, StopGivesTheTerminalBackAndFgTakesItAgain) {
  const Shell shells[] = {
      {"bash", {"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"}},
      {"sh", {"/bin/sh", "-i"}},
  };
  for (const Shell& shell : shells) {
    SCOPED_TRACE(shell.name);
    if (access(shell.argv[0].c_str(), X_OK) != 0) continue;
    DemoUnderShell session(shell);
    ASSERT_FALSE(HasFatalFailure());
    for (const Suspension& s : kSuspensions) {
      SCOPED_TRACE(s.what);
      session.suspend(s);
      ASSERT_FALSE(HasFatalFailure());
      session.resume();
      ASSERT_FALSE(HasFatalFailure());
    }
    session.end();
  }
}

}  // namespace
}  // namespace talvex::testing
