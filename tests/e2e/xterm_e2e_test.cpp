// TALVEX in a real xterm (TERM as xterm sets it) with real key events: the keys terminals send
// in their own ways (Ctrl-Enter, Ctrl-Esc, Ins, Del, Home, End, F1, F7, Shift-Tab, Ctrl-PgDn)
// through the country form and table, each checked by what it did on the screen and in the file;
// and the terminal as it was before once the program has ended, whichever way it ends.
//
// Each key is typed only once the screen shows what the key before it did, so that a lone Esc is
// never read together with the next key as one sequence.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/console/console.h"
#include "tests/e2e/xterm_session.h"
#include "tests/support/files_fixture.h"
#include "tests/support/temp_station.h"

namespace talvex::testing {
namespace {

constexpr std::chrono::seconds kTimeout{30};  // generous: CI is slow under the sanitizers

class TalvexInXterm : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing = XtermSession::missing_tool();
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed (./test installs it)";
  }
  void country_walk(const std::vector<std::string>& program, const std::string& border);
  void start(const std::vector<std::string>& argv) {
    xterm = std::make_unique<XtermSession>(argv, station.root());
  }
  void keys(const std::vector<std::string>& names) { xterm->send_keys(names); }
  void text(const std::string& t) { xterm->send_text(t); }
  // After a failed wait the rest of the walk is skipped: each wait would only time out.
  void expect(const std::string& shown) {
    if (HasFatalFailure()) return;
    ASSERT_TRUE(xterm->wait_for(shown, kTimeout)) << shown << "\n" << screen();
  }
  void expect_gone(const std::string& shown) {
    if (HasFatalFailure()) return;
    ASSERT_TRUE(xterm->wait_gone(shown, kTimeout)) << shown << "\n" << screen();
  }
  std::string screen() { return xterm->running() ? xterm->screen() : "(xterm has ended)"; }
  std::vector<std::string> countries() {
    return files::testing::RawDb(station.file("COUNTRY"))
        .rows("SELECT COUNTRY, DIVISION FROM COUNTRY ORDER BY COUNTRY");
  }

  TempStation station;
  std::unique_ptr<XtermSession> xterm;
};

// The country form and table through the keys terminals send in their own ways. program: how
// TALVEX is started; border: the table's left border as the screen reads back.
void TalvexInXterm::country_walk(const std::vector<std::string>& program, const std::string& border) {
  auto country_row = [&border](const std::string& name) { return border + "  " + name; };
  start(program);
  expect("TALVEX MAIN MENU");
  // xterm answers the modifyOtherKeys query, so the menu names no second bindings.
  EXPECT_EQ(screen().find(console::kCtrlKeysNote), std::string::npos) << screen();
  keys({"F1"});
  expect("HELP: MNUMAIN");
  keys({"Escape"});
  expect_gone("HELP: MNUMAIN");
  keys({"F7"});  // the country table from the main menu: the file is empty, so its form opens
  expect("<UPDCOU>");
  expect("RECORD WILL BE ADDED!");

  text("orwa");
  keys({"Tab"});
  text("5");
  keys({"shift+Tab", "End"});  // back on the name, after its last letter
  text("y");
  keys({"Home", "Insert"});  // at its start, inserting
  text("N");
  expect("Country......: Norway");
  expect("Division.....:   5");
  keys({"F1"});
  expect("HELP: ");
  keys({"Escape"});
  expect_gone("HELP: ");
  keys({"ctrl+Return"});  // taken as Enter it would only go on to the next field
  expect_gone("<UPDCOU>");
  expect(country_row("Norway"));

  keys({"Insert"});
  expect("RECORD WILL BE ADDED!");
  text("Sweden");
  keys({"Tab", "ctrl+Escape"});  // taken as Esc it would only go back to the name
  expect_gone("<UPDCOU>");
  for (const char* name : {"Denmark", "Albania"}) {
    keys({"Insert"});
    expect("RECORD WILL BE ADDED!");
    text(name);
    keys({"ctrl+Return"});
    expect(country_row(name));
  }
  EXPECT_EQ(screen().find("Sweden"), std::string::npos) << screen();

  keys({"End", "Delete"});  // the last row asked for deletion, then kept
  expect("PRESS ENTER TO DELETE!");
  expect("Country......: Norway");
  keys({"Escape"});
  expect_gone("PRESS ENTER TO DELETE!");
  keys({"Home", "Delete"});
  expect("Country......: Albania");
  keys({"Return"});
  expect_gone("PRESS ENTER TO DELETE!");
  expect_gone(country_row("Albania"));
  keys({"ctrl+Next", "Delete"});  // from Denmark to the last page's last row
  expect("Country......: Norway");
  keys({"Return"});
  expect_gone("PRESS ENTER TO DELETE!");
  expect_gone(country_row("Norway"));
  expect(country_row("Denmark"));

  keys({"Escape"});
  expect_gone("<TBLCOU1>");
  keys({"Escape"});  // the main menu's Esc ends the program, and xterm with it
  ASSERT_TRUE(xterm->wait_ended(kTimeout));
  EXPECT_EQ(countries(), (std::vector<std::string>{"Denmark|0"}));
}

TEST_F(TalvexInXterm, CountryFormAndTableTakeEveryKeyAsItself) { country_walk({TALVEX_BINARY}, "\u2551"); }

// Without a locale TALVEX sends ASCII and draws its frames with the line-drawing set, which has
// no double lines: the border reads back as the single one.
TEST_F(TalvexInXterm, WithoutALocaleTheSameInAsciiAndTheLineDrawingSet) {
  country_walk({"env", "-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LANG", TALVEX_BINARY}, "\u2502");
}

// What terminal_state wrote: the state before, the state after and the program's status.
struct States {
  std::string before, after, status;
};

States read_states(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream whole;
  whole << in.rdbuf();
  std::string s = whole.str();
  size_t after = s.find("after\n"), status = s.find("status ");
  if (!s.starts_with("before\n") || after == std::string::npos || status == std::string::npos) return {};
  return {s.substr(7, after - 7), s.substr(after + 6, status - after - 6), s.substr(status)};
}

TEST_F(TalvexInXterm, TerminalAsBeforeAfterTheProgramEnds) {
  struct Case {
    const char* how;
    bool in_form;        // ended while the country form is open (cursor shown, insert mode)
    int signal;          // sent to the program; 0: the main menu's Esc
    const char* status;  // as terminal_state writes it
    const char* colours;  // TALVEX_COLORS: with 16 the PC's colours are set into xterm's palette
  };
  const Case cases[] = {
      {"Esc in the main menu", false, 0, "status exit 0\n", "24bit"},
      {"SIGTERM in the country form", true, SIGTERM, "status signal 15\n", "24bit"},
      {"Esc in the main menu, 16 colours", false, 0, "status exit 0\n", "16"},
      {"SIGTERM in the country form, 16 colours", true, SIGTERM, "status signal 15\n", "16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::filesystem::path file = station.root() / "state";
    std::filesystem::remove(file);
    start({TALVEX_TERMINAL_STATE, file.string(), "env", std::string("TALVEX_COLORS=") + c.colours, TALVEX_BINARY});
    expect("TALVEX MAIN MENU");
    if (c.in_form) {
      keys({"F7"});
      expect("RECORD WILL BE ADDED!");
      keys({"Insert"});
    }
    if (c.signal) {
      std::ifstream pid_file(file.string() + ".pid");
      pid_t pid = 0;
      ASSERT_TRUE(pid_file >> pid);
      ASSERT_EQ(::kill(pid, c.signal), 0);
    } else {
      keys({"Escape"});
    }
    ASSERT_TRUE(xterm->wait_ended(kTimeout));
    States states = read_states(file);
    EXPECT_EQ(states.status, c.status);
    // xterm answers every query but the kitty one: the main screen, the cursor shown, the cursor
    // keys and the keypad in normal mode, modifyOtherKeys off, its own palette (cyan 00CDCD).
    for (const char* reply : {"reply ESC[?1;2$y", "reply ESC[?66;2$y", "reply ESC[?1049;2$y",
                              "reply ESC[?25;1$y", "reply ESC[>4;0m", "reply ESC]4;6;rgb:0000/cdcd/cdcd"})
      EXPECT_NE(states.before.find(reply), std::string::npos) << reply << "\n" << states.before;
    EXPECT_EQ(states.after, states.before);
  }
}

}  // namespace
}  // namespace talvex::testing
