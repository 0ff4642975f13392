// The built program in a real terminal: from start-up to the main menu, through every menu
// reachable from it, F1 help from the installed help file, and out; and the stop dialog's way out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_station.h"

namespace talvex::testing {
namespace {

bool ends(TmuxSession& tmux) {
  for (int i = 0; i < 250 && tmux.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return !tmux.running();
}

TEST(ShellInTmux, WalksEveryMenuAndLeaves) {
  TempStation station;
  TmuxSession tmux({TALVEX_BINARY}, station.root());
  ASSERT_TRUE(tmux.wait_for("TALVEX MAIN MENU")) << tmux.screen();
  EXPECT_TRUE(std::filesystem::exists(station.file("MYCALL")));

  // Keys from the main menu (or the menu above), the tag that must show, then the way back.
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
    if (!s.back.empty()) tmux.send_keys(s.back);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a lone Esc is told by its pause
  }
  tmux.send_keys({"C-f", "1"});  // F1
  ASSERT_TRUE(tmux.wait_for("HELP: MNUMAIN")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("MAIN MENU")) << tmux.screen();
  tmux.send_keys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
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

}  // namespace
}  // namespace talvex::testing
