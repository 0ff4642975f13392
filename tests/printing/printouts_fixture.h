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
    s.CALLSIGN = text::fit("LA9XYZ", 13);
    s.OPERATOR = text::fit("Kari Nordmann", 25);
    s.ADDRESS = text::fit("Storgata 12", 25);
    s.PROVINCE = text::fit("Oslo", 25);
    s.POSTAL_CODE = text::fit("0155", 10);
    s.POSTAL_NAME = text::fit("Oslo", 25);
    s.COUNTRY = text::fit("Norway", 25);
    s.RPT_LBL = text::fit("LABEL.TXT", 63);
    s.RPT_MEM = text::fit("MEMO.TXT", 63);
    s.RPT_ENV = text::fit("ENVELOPE.TXT", 63);
    s.RPT_LOG = text::fit("LOGBOOK.TXT", 63);
    add_country(kGermany, "Germany", 13, "EU", "14");
    p.EQU.clear();
    p.EQU.ID = kRigSet;
    p.EQU.RADIO = text::fit("President Lincoln", 20);
    p.EQU.MICROPHONE = text::fit("Astatic D104", 20);
    p.EQU.AMPLIFIER = text::fit("RM KL203", 20);
    p.EQU.ANTENNA = text::fit("Sirio 2016", 20);
    p.EQU.OUTPUT_WATTS = 100;
    store(p.EQU);
  }

  // The contact every single-contact printout of the tests prints, left in the logbook buffer.
  void load_contact() {
    data::LogRecord& c = p.LOG;
    p.LOG.clear();
    c.QSO_ID = 42;
    c.MYCALL = text::fit("LA9XYZ", 13);
    c.DATE = text::day_number({1995, 3, 5});
    c.START_TIME = text::time_value(9, 5);
    c.END_TIME = text::time_value(9, 20);
    c.FREQUENCY = 27555;
    c.MODE = text::fit("USB", 3);
    c.TX_RST = text::fit("59", 3);
    c.RX_RST = text::fit("57", 3);
    c.QSB = text::fit("No", 3);
    c.QRM = text::fit("Lo", 3);
    c.QRN = text::fit("No", 3);
    c.CONDS = text::fit("Good", 10);
    c.CALLSIGN = text::fit("13AT101", 13);
    c.OPERATOR = text::fit("Hans Becker", 25);
    c.ADDRESS = text::fit("Hauptstrasse 5", 25);
    c.PROVINCE = text::fit("Bayern", 25);
    c.POSTAL_CODE = text::fit("80331", 10);
    c.POSTAL_NAME = text::fit("Muenchen", 25);
    c.COU_ID = kGermany;
    c.QSL = text::fit("Yes", 3);
    c.RX_QSL = text::day_number({1995, 4, 1});
    c.EQU_ID = kRigSet;
    c.QSL_TEXT = text::fit("Tnx for the nice QSO, 73 and good DX!", 90);
    c.MEMO = text::fit(text::fit("Strong signal, promised a card.", 102) + "Works mobile on weekends.",
                       data::LOG_MEMO_SIZE);
    p.LOG.add();
    ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  }

  // What the printout wrote to its device file; empty when it wrote none.
  std::string printed(const char* file) { return read_bytes((station.root() / file).string()); }
  bool exists(const char* file) { return std::filesystem::exists(station.root() / file); }
};

}  // namespace talvex::testing
