// The reference tables in a real terminal, through the menus: countries added, found, changed and
// deleted; a repeated frequency refused; F7 opening the country table from the IOTA table.
//
// Keys go in as an operator types them, also during a table's search pause. Before the next key
// the test waits for a text that only the screen after this key shows (a table row with the
// window's left border, not the same text in a form's field), and after an Esc for a screen that
// is gone, so that the lone Esc is told from the start of a key sequence.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/temp_station.h"
#include "tests/support/tmux_session.h"

namespace talvex::testing {
namespace {

constexpr std::chrono::seconds kTimeout{30};  // generous: CI is slow under the sanitizers

// A list row of the country table (left border, two blanks, the name).
std::string country_row(const std::string& name) { return "\u2551  " + name; }
// A list row of the frequency table.
std::string frequency_row(const std::string& freq) { return "\u2551     " + freq; }

class ReferenceInTmux : public ::testing::Test {
 protected:
  TempStation station;
  TmuxSession tmux{{TALVEX_BINARY}, station.root()};

  void keys(const std::vector<std::string>& names) { tmux.send_keys(names); }
  void text(const std::string& t) { tmux.send_text(t); }
  void expect(const std::string& shown) {
    ASSERT_TRUE(tmux.wait_for(shown, kTimeout)) << shown << "\n" << tmux.screen();
  }
  void expect_gone(const std::string& shown) {
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (tmux.screen().find(shown) != std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << shown << "\n" << tmux.screen();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
  expect(country_row("Norway"));
  for (const char* name : {"Sweden", "Denmark"}) {
    keys({"IC"});  // Ins
    expect("RECORD WILL BE ADDED!");
    text(name);
    keys({"C-j"});
    expect(country_row(name));
  }

  text("s");  // found by its first letter, then opened with Enter (typed during the pause)
  keys({"Enter"});
  expect("RECORD WILL BE CHANGED!");
  text("Sverige");
  keys({"C-j"});
  expect(country_row("Sverige"));
  expect_gone("Sweden");

  keys({"DC"});  // Del on the changed country, still under the bar
  expect("PRESS ENTER TO DELETE!");
  keys({"Enter"});
  expect_gone("Sverige");
  expect(country_row("Denmark"));

  keys({"Escape"});
  expect_gone("<TBLCOU1>");
  expect("<MNUCOU>");
  keys({"Escape"});
  expect_gone("<MNUCOU>");
  keys({"Down", "Enter"});  // IOTA
  expect("<MNUIOT>");
  keys({"Enter"});  // By Id: empty, so the form opens
  expect("<UPDIOT>");
  text("EU-011");
  keys({"Tab"});
  text("Lofoten");
  keys({"C-j"});
  expect("EU-011 Lofoten");  // the row of the table, the form closed
  keys({"F7"});
  expect("<TBLCOU1>");
  expect(country_row("Denmark"));
  keys({"Escape"});
  expect_gone("<TBLCOU1>");
  expect("EU-011 Lofoten");
}

TEST_F(ReferenceInTmux, RepeatedFrequencyRefused) {
  configuration();
  keys({"Down", "Enter"});  // Frequencies
  expect("<MNUFRQ>");
  keys({"Enter"});  // By Frequency: empty, so the form opens
  expect("<UPDFRQ>");
  text("27.555");
  keys({"C-j"});
  expect(frequency_row("27.555"));
  keys({"IC"});
  expect("RECORD WILL BE ADDED!");
  text("27.555");
  keys({"C-j"});
  expect("CREATES DUPLICATE ENTRY!");
  keys({"C-q"});  // Ctrl-Esc abandons the form
  expect_gone("<UPDFRQ>");
  expect("<TBLFRQ1>");
  expect(frequency_row("27.555"));
}

// A name beyond code page 437 typed in the terminal as UTF-8, shown, stored and found again by
// typing its first letters in the other letter case.
TEST_F(ReferenceInTmux, NameBeyondCodePage437TypedAndFound) {
  configuration();
  keys({"Enter"});
  expect("<MNUGEO>");
  keys({"Enter"});
  expect("<MNUCOU>");
  keys({"Enter"});
  expect("RECORD WILL BE ADDED!");
  text("Bjørnøya");
  keys({"C-j"});
  expect(country_row("Bjørnøya"));
  keys({"IC"});
  expect("RECORD WILL BE ADDED!");
  text("Zambia");
  keys({"C-j"});
  expect(country_row("Zambia"));
  text("BJØ");
  keys({"Enter"});
  expect("RECORD WILL BE CHANGED!");
  expect("Country......: Bjørnøya");
}

}  // namespace
}  // namespace talvex::testing
