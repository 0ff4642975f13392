// The reference tables in a real terminal, through the menus: countries added, found, changed and
// deleted; a repeated frequency refused; F7 opening the country table from the IOTA table.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_station.h"

namespace talvex::testing {
namespace {

// Lets the table's half-second search wait pass, so that the next key is a key of its own and
// a lone Esc is told from a sequence.
void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(700)); }

class ReferenceInTmux : public ::testing::Test {
 protected:
  TempStation station;
  TmuxSession tmux{{TALVEX_BINARY}, station.root()};

  void keys(const std::vector<std::string>& names) {
    tmux.send_keys(names);
    pause();
  }
  void text(const std::string& t) {
    tmux.send_text(t);
    pause();
  }
  void expect(const char* shown) {
    ASSERT_TRUE(tmux.wait_for(shown)) << shown << "\n" << tmux.screen();
  }
  void expect_gone(const std::string& shown) {
    pause();
    EXPECT_EQ(tmux.screen().find(shown), std::string::npos) << shown << "\n" << tmux.screen();
  }
  // From the main menu to the configuration menu.
  void configuration() {
    expect("TALVEX MAIN MENU");
    keys({"End", "Enter"});
    expect("<MNUCFG>");
  }
};

TEST_F(ReferenceInTmux, CountriesAddFindChangeDeleteThenF7FromIota) {
  configuration();
  keys({"Enter"});  // Geographical
  expect("<MNUGEO>");
  keys({"Enter"});  // Countries
  expect("<MNUCOU>");
  keys({"Enter"});  // By Country: the file is empty, so the form opens for an add
  expect("<UPDCOU>");
  expect("RECORD WILL BE ADDED!");
  text("Norway");
  keys({"Tab"});
  text("5");
  keys({"C-j"});  // Ctrl-Enter
  expect("<TBLCOU1>");
  expect("Norway");
  for (const char* name : {"Sweden", "Denmark"}) {
    keys({"IC"});  // Ins
    expect("<UPDCOU>");
    text(name);
    keys({"C-j"});
    expect(name);
  }

  text("s");  // found by its first letter, then opened with Enter and renamed
  keys({"Enter"});
  expect("RECORD WILL BE CHANGED!");
  text("Sverige");
  keys({"C-j"});
  expect("Sverige");
  expect_gone("Sweden");

  keys({"DC"});  // Del on the changed country, still under the bar
  expect("PRESS ENTER TO DELETE!");
  keys({"Enter"});
  expect_gone("Sverige");
  expect("Denmark");

  keys({"Escape"});
  expect("<MNUCOU>");
  keys({"Escape"});
  expect("<MNUGEO>");
  keys({"Down", "Enter"});  // IOTA
  expect("<MNUIOT>");
  keys({"Enter"});  // By Id: empty, so the form opens
  expect("<UPDIOT>");
  text("EU-011");
  keys({"Tab"});
  text("Lofoten");
  keys({"C-j"});
  expect("<TBLIOT1>");
  keys({"F7"});
  expect("<TBLCOU1>");
  expect("Denmark");
  keys({"Escape"});
  expect_gone("<TBLCOU1>");
  expect("Lofoten");
}

TEST_F(ReferenceInTmux, RepeatedFrequencyRefused) {
  configuration();
  keys({"Down", "Enter"});  // Frequencies
  expect("<MNUFRQ>");
  keys({"Enter"});  // By Frequency: empty, so the form opens
  expect("<UPDFRQ>");
  text("27.555");
  keys({"C-j"});
  expect("<TBLFRQ1>");
  expect("27.555");
  keys({"IC"});
  expect("<UPDFRQ>");
  text("27.555");
  keys({"C-j"});
  expect("CREATES DUPLICATE ENTRY!");
  keys({"C-q"});  // Ctrl-Esc abandons the form
  expect_gone("<UPDFRQ>");
  expect("<TBLFRQ1>");
}

}  // namespace
}  // namespace talvex::testing
