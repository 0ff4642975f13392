// Printing in a real terminal, through the menus: the QSL card and log devices set to files in
// the settings form, then from the logbook table the card of the highlighted contact and a
// listing of the year, each file compared with its golden bytes.
//
// The station is seeded before the program starts: the reference files, the station's settings
// record (its devices still blank) and three contacts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/text/datetime.h"
#include "tests/support/golden.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/program_in_tmux.h"

namespace talvex::testing {
namespace {

void seed_settings(data::DataFiles& f) {
  data::SettingsRecord& s = f.SYS;
  f.SYS.clear();
  s.CALLSIGN = "LA9XYZ";
  s.OPERATOR = "Ola Nordmann";
  s.ADDRESS = "Storgata 12";
  s.PROVINCE = "Oslo";
  s.POSTAL_CODE = "0155";
  s.POSTAL_NAME = "Oslo";
  s.COUNTRY = "Norway";
  s.QSL_INFO1 = "Member of the 11m club";
  s.CREATE_MODE = "RealTime";
  s.DEF_MODE = "FM";
  s.DEF_EQUIPMENT = 1;
  f.SYS.add();
}

void seed_contacts(data::DataFiles& f) {
  const char* calls[] = {"26AB100", "DL1XYZ", "13AT101"};
  for (int n = 1; n <= 3; ++n) {
    data::LogRecord& c = f.LOG;
    f.LOG.clear();
    c.QSO_ID = n;
    c.MYCALL = "LA9XYZ";
    c.DATE = text::day_number({2024, 3, 10 * n});
    c.START_TIME = text::time_value(8 + n, 5);
    c.END_TIME = text::time_value(8 + n, 20);
    c.FREQUENCY = 27555;
    c.MODE = "FM";
    c.TX_RST = c.RX_RST = "59";
    c.QSB = c.QRM = c.QRN = "No";
    c.CONDS = "Good";
    c.CALLSIGN = calls[n - 1];
    c.OPERATOR = "Operator " + std::to_string(n);
    c.COU_ID = n == 1 ? 1 : 0;
    c.QSL = "Yes";
    c.RX_QSL = n == 1 ? text::day_number({2024, 4, 2}) : 0;
    c.EQU_ID = 1;
    c.QSL_TEXT = "Tnx for the QSO, 73!";
    f.LOG.add();
  }
}

// The listing's header carries the day it is printed: a fixed text in its place.
std::string undated(std::string listing) {
  const std::string label = "Date: ";
  for (size_t at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1))
    listing.replace(at + label.size(), 10, "dd/mm/yyyy");
  return listing;
}

class PrintingInTmux : public ProgramInTmux {
 protected:
  PrintingInTmux() {
    data::DataFiles f(station.root());
    for (files::RecordFile* file : f.files_in_opening_order()) file->create();
    seed_reference(f);
    seed_settings(f);
    seed_contacts(f);
    for (files::RecordFile* file : f.files_in_opening_order()) {
      EXPECT_EQ(file->error_code(), 0) << file->path() << ": " << file->error_text();
      file->close();
    }
    tmux = start();
  }
  std::string printed(const char* name) { return read_bytes((station.root() / name).string()); }
  // Configuration, Defaults, Options: from the callsign on to the log and QSL card devices.
  void set_devices(const std::string& log, const std::string& card) {
    expect("TALVEX MAIN MENU");
    keys({"Home", "Right", "Right", "Right", "Enter"});
    expect("<MNUCFG>");
    keys({"Down", "Down", "Enter"});
    expect("<MNUDEF>");
    keys({"Enter"});
    expect("RECORD WILL BE CHANGED!");
    for (int i = 0; i < 17; ++i) keys({"Tab"});
    text(log);
    keys({"Tab"});
    text(card);
    keys({"C-j"});
    expect_gone("<UPDSYS>");
    keys({"Escape"});
    expect_gone("<MNUDEF>");
    keys({"Escape"});
    expect_gone("<MNUCFG>");
  }
  // The logbook by QSO number, its first contact highlighted: F4, the card.
  void print_card() {
    expect("TALVEX MAIN MENU");
    keys({"Home", "Right", "Enter"});
    expect("<MNULOG>");
    keys({"Enter"});
    expect_row({"0000001", "26AB100"});
    keys({"F4"});
    expect("<MNURPT>");
    keys({"Enter"});
  }
};

TEST_F(PrintingInTmux, CardAndListingFromTheLogbookTableToTheFilesSet) {
  set_devices("LIST.TXT", "CARD.TXT");
  // The card, then the listing.
  print_card();
  keys({"End", "Enter"});
  expect("<UPDRPTLOG>");
  text("2024/01/01");
  keys({"Enter"});
  text("2024/12/31");
  keys({"Enter"});
  expect_gone("<UPDRPTLOG>");
  expect("<MNURPT>");

  expect_golden("e2e_card.bin", printed("CARD.TXT"));
  expect_golden("e2e_listing.bin", undated(printed("LIST.TXT")));
}

// The program of the build tree finds its PDF helper beside it, as ./run starts it.
TEST_F(PrintingInTmux, ACardToAPdfThroughTheHelperBesideTheProgram) {
  set_devices("LIST.TXT", "CARD.PDF");
  print_card();
  const std::filesystem::path card = station.root() / "CARD.PDF";
  for (int i = 0; i < 300 && !std::filesystem::exists(card); ++i) ::usleep(100'000);
  EXPECT_EQ(pdf_page_sizes(card).size(), 1u);
  EXPECT_EQ(tmux->screen().find("failed"), std::string::npos) << tmux->screen();
}

}  // namespace
}  // namespace talvex::testing
