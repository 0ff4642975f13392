// The terminal backend in a real terminal: the demo program in tmux. Keys go in as the terminals
// send them and come back as the codes the demo echoes; the screen and its colours are read back
// from tmux; the terminal must be given back on exit and on signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/console/keys.h"
#include "tests/support/tmux_session.h"

namespace talvex::testing {
namespace {

using keys::F;

const std::string kDemo = TALVEX_CONSOLE_DEMO;

// One key as the test sends it: by tmux key name, as literal text or as raw bytes.
struct SentKey {
  enum Kind { Name, Text, Bytes } kind;
  std::string what;
  int code;
};

void send(TmuxSession& tmux, const SentKey& key) {
  switch (key.kind) {
    case SentKey::Name: tmux.send_keys({key.what}); break;
    case SentKey::Text: tmux.send_text(key.what); break;
    case SentKey::Bytes: tmux.send_bytes(key.what); break;
  }
}

// The PC colours red (4) on grey (7), blue (1) on black and bright white on red, in each colour
// mode the operator can force, as tmux shows them again.
TEST(ConsoleDemoInTmux, ColoursInEachMode) {
  struct ModeCase {
    const char* mode;
    std::vector<std::string> shown;
  };
  const ModeCase cases[] = {
      {"16", {"\x1b[31m\x1b[47mRED ON GREY", "\x1b[34m\x1b[40mBLUE ON BLACK",
              "\x1b[97m\x1b[41mBRIGHT WHITE ON RED"}},
      {"256", {"\x1b[38;5;124m\x1b[48;5;248mRED ON GREY", "\x1b[38;5;19m\x1b[48;5;16mBLUE ON BLACK",
               "\x1b[38;5;231m\x1b[48;5;124mBRIGHT WHITE ON RED"}},
      {"24bit", {"\x1b[38;2;170;0;0m\x1b[48;2;170;170;170mRED ON GREY",
                 "\x1b[38;2;0;0;170m\x1b[48;2;0;0;0mBLUE ON BLACK",
                 "\x1b[38;2;255;255;255m\x1b[48;2;170;0;0mBRIGHT WHITE ON RED"}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    TmuxSession tmux({std::string("TALVEX_COLORS=") + c.mode, kDemo},
                     std::filesystem::temp_directory_path());
    ASSERT_TRUE(tmux.wait_for("<CONSOLE DEMO>")) << tmux.screen();
    std::string colours = tmux.screen(true);
    for (const std::string& shown : c.shown) EXPECT_NE(colours.find(shown), std::string::npos) << colours;
  }
}

TEST(ConsoleDemoInTmux, ShowsTheScreenAndEchoesKeys) {
  TmuxSession tmux({kDemo}, std::filesystem::temp_directory_path());
  ASSERT_TRUE(tmux.wait_for("<CONSOLE DEMO>")) << tmux.screen();
  std::string screen = tmux.screen();
  EXPECT_EQ(screen.substr(0, screen.find('\n')).substr(0, 3), "╔");
  EXPECT_NE(screen.find("Glyphs: ↑ up  ↓ down  √ check  ┌─┐│└┘"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╝\n"), std::string::npos);

  const SentKey keys[] = {
      {SentKey::Text, "a", 'a'},
      {SentKey::Text, "é", 130},
      {SentKey::Name, "Enter", keys::kEnter},
      {SentKey::Bytes, "\n", keys::kCtrlEnter},
      {SentKey::Bytes, "\x1b[13;5u", keys::kCtrlEnter},
      {SentKey::Bytes, "\x1b[27;5;13~", keys::kCtrlEnter},
      {SentKey::Name, "Escape", keys::kEsc},
      {SentKey::Name, "C-c", keys::ctrl('C')},
      {SentKey::Name, "Up", keys::kUp},
      {SentKey::Name, "BTab", keys::kShiftTab},
      {SentKey::Name, "F1", F(1)},
      {SentKey::Name, "F10", F(10)},
      {SentKey::Name, "S-F3", F(3) + keys::kShiftF},
      {SentKey::Name, "C-F5", F(5) + keys::kCtrlF},
      {SentKey::Name, "C-PageUp", keys::kCtrlPgUp},
      {SentKey::Bytes, "\x06s5", F(5) + keys::kShiftF},
      {SentKey::Bytes, "\x1b[97;3u", keys::alt('A')},
      {SentKey::Bytes, "\x1b[[A", F(1)},
  };
  int count = 0;
  for (const SentKey& key : keys) {
    send(tmux, key);
    std::string echo = "Key #" + std::to_string(++count) + ": " + std::to_string(key.code) + " ";
    EXPECT_TRUE(tmux.wait_for(echo)) << "sent " << key.what << "\n" << tmux.screen();
  }

  tmux.send_bytes("\x1b[27;5u");  // Ctrl-Esc ends the demo
  for (int i = 0; i < 250 && tmux.running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(tmux.running());
}

TEST(ConsoleDemoInTmux, SmallTerminalShowsNoticeUntilResized) {
  TmuxSession tmux({kDemo}, std::filesystem::temp_directory_path(), 20, 60);
  ASSERT_TRUE(tmux.wait_for("TALVEX needs a terminal of 80 x 25")) << tmux.screen();
  tmux.resize(30, 100);
  ASSERT_TRUE(tmux.wait_for("<CONSOLE DEMO>")) << tmux.screen();
  // Centred: two blank rows above, ten blank columns to the left.
  std::string screen = tmux.screen();
  EXPECT_NE(screen.find("\n\n" + std::string(10, ' ') + "╔═"), std::string::npos) << screen;
  tmux.send_text("a");
  EXPECT_TRUE(tmux.wait_for("Key #1: 97 ")) << tmux.screen();
}


// The demo under a shell that reports how it ended and the terminal's settings afterwards.
const char kReportingShell[] = "\"$1\"; echo \"demo ended: $?\"; stty -a; echo \"settings shown\"; exec sleep 600";

// The settings are read once the shell has printed them all, not as soon as the demo has ended.
void expect_terminal_given_back(TmuxSession& tmux) {
  ASSERT_TRUE(tmux.wait_for("settings shown")) << tmux.screen();
  std::string screen = tmux.screen();
  std::set<std::string> words;
  std::istringstream in(screen);
  for (std::string w; in >> w;) words.insert(w);
  for (const char* flag : {"icrnl", "ixon", "isig", "icanon", "echo"})
    EXPECT_TRUE(words.count(flag)) << flag << "\n" << screen;
  EXPECT_EQ(tmux.display("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.display("#{cursor_flag}"), "1");
}

// The process the shell of the pane runs: its only child.
int child_of(int pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  int child = 0;
  children >> child;
  return child;
}

TEST(ConsoleDemoInTmux, TerminalIsGivenBackOnExit) {
  TmuxSession tmux({"sh", "-c", kReportingShell, "sh", kDemo},
                   std::filesystem::temp_directory_path());
  ASSERT_TRUE(tmux.wait_for("<CONSOLE DEMO>")) << tmux.screen();
  tmux.send_text("q");
  ASSERT_TRUE(tmux.wait_for("demo ended: 0")) << tmux.screen();
  expect_terminal_given_back(tmux);
}

TEST(ConsoleDemoInTmux, TerminalIsGivenBackOnSignals) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    TmuxSession tmux({"sh", "-c", kReportingShell, "sh", kDemo},
                     std::filesystem::temp_directory_path());
    ASSERT_TRUE(tmux.wait_for("<CONSOLE DEMO>")) << tmux.screen();
    int demo = child_of(std::stoi(tmux.display("#{pane_pid}")));
    ASSERT_GT(demo, 0);
    kill(demo, sig);
    ASSERT_TRUE(tmux.wait_for("demo ended: " + std::to_string(128 + sig))) << tmux.screen();
    expect_terminal_given_back(tmux);
  }
}

}  // namespace
}  // namespace talvex::testing
