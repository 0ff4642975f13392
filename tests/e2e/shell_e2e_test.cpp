// The built program in a real terminal: from start-up to the main menu, through every menu
// reachable from it, F1 help from the installed help file, and out; the stop dialog's way out;
// and its command line.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/command.h"
#include "tests/support/temp_station.h"
#include "tests/support/tmux_session.h"

namespace talvex::testing {
namespace {

bool ends(TmuxSession& tmux) {
  for (int i = 0; i < 500 && tmux.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return !tmux.running();
}

TEST(ShellInTmux, WalksEveryMenuAndLeaves) {
  TempStation station;
  TmuxSession tmux({TALVEX_BINARY}, station.root());
  ASSERT_TRUE(tmux.wait_for("TALVEX MAIN MENU")) << tmux.screen();
  EXPECT_TRUE(std::filesystem::exists(station.file("MYCALL")));

  // Keys from the main menu (or the menu above), the tag that must show, then the way back,
  // which must close it before the next keys go (a lone Esc is told by the pause after it).
  struct Step {
    std::vector<std::string> keys;
    const char* tag;
    std::vector<std::string> back;
  };
  const Step steps[] = {
      {{"Right", "Enter"}, "<MNULOG>", {"Escape"}},
      {{"End", "Enter"}, "<MNUCFG>", {}},
      {{"Enter"}, "<MNUGEO>", {}},
      {{"Enter"}, "<MNUCOU>", {"Escape"}},
      {{"Down", "Enter"}, "<MNUIOT>", {"Escape"}},
      {{}, "<MNUGEO>", {"Escape"}},
      {{"Down", "Enter"}, "<MNUFRQ>", {"Escape"}},
      {{"Down", "Enter"}, "<MNUDEF>", {"C-q"}},  // Ctrl-Esc
      {{"Down", "Enter"}, "<MNUREIDX>", {"Escape"}},
      {{}, "<MNUCFG>", {"Escape"}},
  };
  for (const Step& s : steps) {
    if (!s.keys.empty()) tmux.send_keys(s.keys);
    ASSERT_TRUE(tmux.wait_for(s.tag)) << s.tag << "\n" << tmux.screen();
    if (s.back.empty()) continue;
    tmux.send_keys(s.back);
    ASSERT_TRUE(tmux.wait_gone(s.tag)) << s.tag << "\n" << tmux.screen();
  }
  tmux.send_keys({"C-f", "1"});  // F1
  ASSERT_TRUE(tmux.wait_for("HELP: MNUMAIN")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("MAIN MENU")) << tmux.screen();
  tmux.send_keys({"Escape"});
  ASSERT_TRUE(tmux.wait_gone("HELP: MNUMAIN")) << tmux.screen();
  tmux.send_keys({"Home", "Enter"});  // Exit
  EXPECT_TRUE(ends(tmux)) << tmux.screen();
}

TEST(ShellInTmux, MissingDbdataStopsUntilEsc) {
  TempStation station;
  std::filesystem::remove(station.dbdata());
  TmuxSession tmux({TALVEX_BINARY}, station.root());
  ASSERT_TRUE(tmux.wait_for("Cannot Open ./DBDATA/VERSION.DAT")) << tmux.screen();
  tmux.send_keys({"Enter"});
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(tmux.running());
  tmux.send_keys({"Escape"});
  EXPECT_TRUE(ends(tmux)) << tmux.screen();
  EXPECT_FALSE(std::filesystem::exists(station.dbdata()));
}

// The exit status needs the program's own parent: it runs on a pseudo-terminal of this test.
TEST(ShellOnAPty, StartupStoppedByAMissingDbdataExitsWithFailure) {
  TempStation station;
  std::filesystem::remove(station.dbdata());
  int master = -1;
  winsize size{25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(station.root().c_str()) != 0) _exit(127);
    setenv("TERM", "xterm", 1);
    execl(TALVEX_BINARY, TALVEX_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  bool esc_sent = false;
  char buf[4096];
  pollfd out{master, POLLIN, 0};
  // Until EOF or EIO, once it has ended; a program that hangs fails the test after 20 s.
  for (ssize_t n; poll(&out, 1, 20000) > 0 && (n = read(master, buf, sizeof buf)) > 0;) {
    shown.append(buf, static_cast<size_t>(n));
    if (!esc_sent && shown.find("Cannot Open") != std::string::npos) {
      esc_sent = write(master, "\x1b", 1) == 1;
    }
  }
  close(master);
  kill(pid, SIGKILL);  // no-op once it has exited; reaped below either way
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(esc_sent);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(shown.find("talvex: the data files in ./DBDATA could not be opened"), std::string::npos);
}

TEST(CommandLine, HelpVersionAndBadArguments) {
  const std::string usage = "Usage: talvex [--help | --version]\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_starts, err_starts;
  };
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"--version"}, 0, "talvex 1.0.1\n", ""},
      {{"-h"}, 2, "", usage},
      {{"--help", "--version"}, 2, "", usage},
      {{"DBDATA"}, 2, "", usage},
      {{"--server"}, 2, "", usage},
      {{"--server", "host=db", "DBDATA"}, 2, "", usage},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {TALVEX_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CommandResult r = run_command(argv);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    // What a stream should start with; nothing at all when that is empty.
    auto expect_stream = [&](const std::string& got, const std::string& starts) {
      if (starts.empty()) EXPECT_EQ(got, "") << c.args[0];
      else EXPECT_EQ(got.substr(0, starts.size()), starts) << c.args[0];
    };
    expect_stream(r.out, c.out_starts);
    expect_stream(r.err, c.err_starts);
  }
}

}  // namespace
}  // namespace talvex::testing
