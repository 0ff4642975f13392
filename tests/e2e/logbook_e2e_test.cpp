// The logbook in a real terminal, through the menus: three contacts logged into an empty logbook
// (the third with a callsign worked before), seen in the three tables, one stamped, one changed,
// one deleted; and a contact that survives the program being killed right after it shows.
//
// The station is seeded before the program starts with what an operator sets up first: the
// settings (own callsign, real-time entry, default mode and equipment), an own callsign, an
// equipment set, a frequency and a country, so that the form's lookups find what they look for.
#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/files_fixture.h"
#include "tests/support/program_in_tmux.h"

namespace talvex::testing {
namespace {

class LogbookInTmux : public ProgramInTmux {
 protected:
  LogbookInTmux() {
    seed_station(station);
    tmux = start();
  }

  void back_to_logbook_menu(const std::string& table) {
    keys({"Escape"});
    expect_gone(table);
    expect("<MNULOG>");
  }
};

TEST_F(LogbookInTmux, ThreeContactsSeenInEveryOrderStampedChangedDeleted) {
  open_table(0);  // by QSO Id: the logbook is empty, so the form opens for the first contact
  expect("<UPDLOG>");
  log_contact("26AB100");
  expect_row({"0000001", "26AB100", "Norway"});
  keys({"IC"});
  log_contact("DL1XYZ");
  expect_row({"0000002", "DL1XYZ"});
  keys({"IC"});
  log_contact("26AB100", true);  // takes the name, address and country of contact 1
  expect_row({"0000003", "26AB100", "Norway"});

  back_to_logbook_menu("<TBLLOG1>");
  keys({"Down", "Enter"});
  expect("<TBLLOG2>");
  expect_row({"0000001", "26AB100"});
  expect_row({"0000003", "26AB100"});
  expect_row({"0000002", "DL1XYZ"});
  back_to_logbook_menu("<TBLLOG2>");
  keys({"Down", "Enter"});
  expect("<TBLLOG3>");
  expect_row({"0000002", "DL1XYZ"});
  back_to_logbook_menu("<TBLLOG3>");

  keys({"Up", "Up", "Enter"});
  expect("<TBLLOG1>");
  expect_row({"0000003", "Yes \u221A   \u2551"});  // sent when logged (Ack-QSL Yes), not received
  keys({"Home"});
  keys({"F3"});  // QSL received today, on contact 1 under the bar
  expect_row({"0000001", "Yes \u221A \u221A"});

  keys({"Down", "Enter"});  // change contact 2: on to the operator's name
  expect("RECORD WILL BE CHANGED!");
  for (int i = 0; i < 5; ++i) keys({"Tab"});
  text("Hans");
  keys({"C-j"});
  expect_row({"0000002", "DL1XYZ", "Hans"});

  keys({"DC"});  // delete contact 2, still under the bar
  expect("PRESS ENTER TO DELETE!");
  keys({"Enter"});
  expect_gone("DL1XYZ");
  expect_row({"0000003", "26AB100"});
}

TEST_F(LogbookInTmux, ContactShownInTheTableSurvivesAKill) {
  open_table(0);
  log_contact("SM5ABC");
  expect_row({"0000001", "SM5ABC"});
  pid_t pid = std::stoi(tmux->display("#{pane_pid}"));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(ends());

  tmux = start();
  open_table(0);
  expect_row({"0000001", "SM5ABC"});
  leave_table_and_end("<TBLLOG1>");
  for (const char* name : {"VERSION", "SYSTEM", "LOGBOOK", "COUNTRY", "IOTA", "FREQUENC", "EQUIPMNT", "MYCALL"})
    EXPECT_EQ(files::testing::RawDb(station.file(name)).value("PRAGMA integrity_check"), "ok") << name;
}

}  // namespace
}  // namespace talvex::testing
