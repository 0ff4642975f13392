// A station's first session in a real terminal, through the menus: the station set up in the
// settings form, contacts logged (one deleted again), the log analysis run and the country's
// contacts listed from it, then the logbook reindexed; the files checked once the program ends.
//
// The reference files are seeded before the program starts (an own callsign, an equipment set,
// a frequency, a country), so that the settings' and the entry form's lookups find what they look
// for; the settings file is left empty, so the form adds the station's record.
#include <gtest/gtest.h>

#include "tests/support/files_fixture.h"
#include "tests/support/program_in_tmux.h"

namespace talvex::testing {
namespace {

class StationInTmux : public ProgramInTmux {
 protected:
  StationInTmux() {
    data::DataFiles f(station.root());
    for (files::RecordFile* file : f.files_in_opening_order()) file->create();
    seed_reference(f);
    for (files::RecordFile* file : f.files_in_opening_order()) {
      EXPECT_EQ(file->error_code(), 0) << file->path() << ": " << file->error_text();
      file->close();
    }
    tmux = start();
  }

  // Esc, and the screen with this tag closed before the next key goes (a lone Esc is told from
  // the start of a key sequence by the pause after it).
  void leave(const std::string& tag) {
    keys({"Escape"});
    expect_gone(tag);
  }
  // From the main menu, its item by position (0 Exit ... 3 Configuration).
  void main_menu_item(int item) {
    expect("TALVEX MAIN MENU");
    keys({"Home"});
    for (int i = 0; i < item; ++i) keys({"Right"});
    keys({"Enter"});
  }
};

TEST_F(StationInTmux, SetUpLogAnalyseListReindex) {
  // The station: Configuration, Defaults, Options.
  main_menu_item(3);
  expect("<MNUCFG>");
  keys({"Down", "Down", "Enter"});
  expect("<MNUDEF>");
  keys({"Enter"});
  expect("<UPDSYS>");
  expect("RECORD WILL BE ADDED!");
  text("LA9XYZ");
  keys({"Tab"});
  text("Ola Nordmann");
  for (int i = 0; i < 8; ++i) keys({"Tab"});  // on to the default mode
  text("F");                                  // FM
  keys({"Tab"});
  text("1");  // the equipment set: its description shows
  keys({"Tab"});
  expect("Base, ");
  for (int i = 0; i < 5; ++i) keys({"Tab"});  // the QSL lines and text, on to the create mode
  text("R");                                  // RealTime: the entry form opens on the callsign
  keys({"C-j"});
  expect_gone("<UPDSYS>");
  leave("<MNUDEF>");
  leave("<MNUCFG>");
  expect("LA9XYZ");  // the main menu's station panel at once
  expect("Ola Nordmann");

  // Three contacts by QSO number; the second, of no country, deleted again; the first's card in.
  main_menu_item(1);
  expect("<MNULOG>");
  keys({"Enter"});
  log_contact("26AB100");
  expect_row({"0000001", "26AB100", "Norway"});
  keys({"IC"});
  log_contact("DL1XYZ");
  expect_row({"0000002", "DL1XYZ"});
  keys({"IC"});
  log_contact("26CD200");
  expect_row({"0000003", "26CD200", "Norway"});
  keys({"Up"});
  keys({"DC"});
  expect("PRESS ENTER TO DELETE!");
  keys({"Enter"});
  expect_gone("DL1XYZ");
  keys({"Home", "F3"});  // QSL received today, on contact 1
  expect_row({"0000001", "Yes \u221A \u221A"});
  leave("<TBLLOG1>");
  leave("<MNULOG>");

  // The analysis: Norway with both contacts, one confirmed; then Norway's contacts.
  main_menu_item(2);
  expect("<TBLCOU1A>");
  keys({"F2"});
  expect_row({"Norway", "      2       1"});
  expect_row({"QSO's worked/confirmed", ":", "      2       1"});
  expect_row({"Countries worked/confirmed", ":", "      1       1"});
  keys({"Enter"});
  expect("<TBLLOG4>");
  expect_row({"0000001", "26AB100"});
  expect_row({"0000003", "26CD200"});
  leave("<TBLLOG4>");
  leave("<TBLCOU1A>");

  // The logbook reindexed; the menu stays open, and the table lists both contacts as before.
  main_menu_item(3);
  expect("<MNUCFG>");
  keys({"End", "Enter"});
  expect("<MNUREIDX>");
  keys({"Enter"});        // Logbook
  leave("<MNUREIDX>");    // the Esc, read after the pack, closes the reindex menu only
  expect("<MNUCFG>");
  leave("<MNUCFG>");
  main_menu_item(1);
  expect("<MNULOG>");
  keys({"Enter"});
  expect_row({"0000001", "26AB100", "Norway"});
  expect_row({"0000003", "26CD200", "Norway"});
  leave("<TBLLOG1>");
  leave("<MNULOG>");
  keys({"Escape"});
  ASSERT_TRUE(ends());

  using files::testing::RawDb;
  for (const char* name : {"VERSION", "SYSTEM", "LOGBOOK", "COUNTRY", "IOTA", "FREQUENC", "EQUIPMNT", "MYCALL"})
    EXPECT_EQ(RawDb(station.file(name)).value("PRAGMA integrity_check"), "ok") << name;
  EXPECT_EQ(RawDb(station.file("LOGBOOK")).rows("SELECT RECNO, QSO_ID, CALLSIGN FROM LOGBOOK ORDER BY RECNO"),
            (std::vector<std::string>{"1|1|26AB100", "2|3|26CD200"}))
      << "packed: the records numbered without the gap";
  EXPECT_EQ(RawDb(station.file("SYSTEM")).value("SELECT CALLSIGN || '|' || CREATE_MODE FROM SYSTEM"),
            "LA9XYZ|RealTime");
  EXPECT_EQ(RawDb(station.file("COUNTRY")).value("SELECT WORKED_QSOS || '|' || CONFIRMED_QSOS FROM COUNTRY"), "2|1");
}

}  // namespace
}  // namespace talvex::testing
