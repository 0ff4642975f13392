// A small station for the printouts: its own station in the settings, a country and an
// equipment set, and a contact with every field filled; each printout's device is a file of the
// station directory, read back whole after printing.
#pragma once
#include <string>

#include "runtime/text/datetime.h"
#include "tests/logbook/fixture.h"
#include "tests/support/golden.h"

namespace talvex::testing {

constexpr int kGermany = 7;
constexpr int kRigSet = 3;

class PrintoutTest : public LogbookTest {
 protected:
  void SetUp() override {
    LogbookTest::SetUp();
    data::SettingsRecord& s = p.SYS;
    s.CALLSIGN = "LA9XYZ";
    s.OPERATOR = "Kari Nordmann";
    s.ADDRESS = "Storgata 12";
    s.PROVINCE = "Oslo";
    s.POSTAL_CODE = "0155";
    s.POSTAL_NAME = "Oslo";
    s.COUNTRY = "Norway";
    s.RPT_LBL = "LABEL.TXT";
    s.RPT_MEM = "MEMO.TXT";
    s.RPT_ENV = "ENVELOPE.TXT";
    s.RPT_LOG = "LOGBOOK.TXT";
    add_country(kGermany, "Germany", 13, "EU", "14");
    p.EQU.clear();
    p.EQU.ID = kRigSet;
    p.EQU.RADIO = "President Lincoln";
    p.EQU.MICROPHONE = "Astatic D104";
    p.EQU.AMPLIFIER = "RM KL203";
    p.EQU.ANTENNA = "Sirio 2016";
    p.EQU.OUTPUT_WATTS = 100;
    store(p.EQU);
  }

  // The contact every single-contact printout of the tests prints, left in the logbook buffer.
  void load_contact() {
    data::LogRecord& c = p.LOG;
    p.LOG.clear();
    c.QSO_ID = 42;
    c.MYCALL = "LA9XYZ";
    c.DATE = text::day_number({1995, 3, 5});
    c.START_TIME = text::time_value(9, 5);
    c.END_TIME = text::time_value(9, 20);
    c.FREQUENCY = 27555;
    c.MODE = "USB";
    c.TX_RST = "59";
    c.RX_RST = "57";
    c.QSB = "No";
    c.QRM = "Lo";
    c.QRN = "No";
    c.CONDS = "Good";
    c.CALLSIGN = "13AT101";
    c.OPERATOR = "Hans Becker";
    c.ADDRESS = "Hauptstrasse 5";
    c.PROVINCE = "Bayern";
    c.POSTAL_CODE = "80331";
    c.POSTAL_NAME = "Muenchen";
    c.COU_ID = kGermany;
    c.QSL = "Yes";
    c.RX_QSL = text::day_number({1995, 4, 1});
    c.EQU_ID = kRigSet;
    c.QSL_TEXT = "Tnx for the nice QSO, 73 and good DX!";
    c.MEMO = text::fit("Strong signal, promised a card.", 102) + "Works mobile on weekends.";
    p.LOG.add();
    ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  }

  // What the printout wrote to its device file; empty when it wrote none.
  std::string printed(const char* file) { return read_bytes((station.root() / file).string()); }
  bool exists(const char* file) { return std::filesystem::exists(station.root() / file); }
};

}  // namespace talvex::testing
