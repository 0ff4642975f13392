// The full QSL card of a small station, byte for byte against its golden file, its edge cases,
// and the print menu that calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "printing/procedures.h"
#include "runtime/console/keys.h"
#include "runtime/text/cp437.h"
#include "runtime/text/datetime.h"
#include "runtime/text/strings.h"
#include "tests/printing/fixture.h"

namespace talvex::testing {
namespace {

using text::fit;

std::string blanks(size_t n) { return std::string(n, ' '); }

// Each test starts with the same station, two equipment sets, one country and one contact, and
// prints through RPTQSL or the print menu. The helpers then read the result back from QSL.TXT or
// from the screens the script recorded.
class QslCard : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    station_settings();
    // Set 1 has no amplifier and set 2 has one, so switching EQU_ID from 1 to 2 moves the card
    // from "Radio output" with 25 watts to "Amplifier output" with 300.
    add_equipment(1, "President Lincoln", "Astatic D-104", "", 25, "Sirio 827");
    add_equipment(2, "Superstar 3900", "Turner +3B", "Zetagi B300", 300, "Sigma 4");
    p.COU.clear();
    p.COU.ID = 1;
    // The name has to equal the COUNTRY of the settings, because the card's zones come from the
    // country found by it; "Atlantis" finds none and leaves both zones blank.
    p.COU.COUNTRY = "Norway";
    p.COU.WAZ_ZONE = "14";
    p.COU.ITU_ZONE = "18";
    store(p.COU);
    // The contact stays in the logbook buffer without being stored, and the card is printed from
    // there, so a test can change a field of p.LOG just before printing.
    contact();
  }
  void station_settings() {
    data::SettingsRecord& s = p.SYS;
    s.CALLSIGN = "LA9XYZ";
    s.OPERATOR = "Ola Nordmann";
    s.ADDRESS = "Storgata 1";
    s.POSTAL_CODE = "9300";
    s.POSTAL_NAME = "Finnsnes";
    s.PROVINCE = "Troms";
    s.COUNTRY = "Norway";
    s.QSL_INFO1 = "Locator JP99";
    s.QSL_INFO2 = "PO Box 12";
    s.QSL_INFO3 = "Member of the DX group";
    s.QSL_INFO4 = "QSL via bureau or direct";
    s.RPT_QSL = "QSL.TXT";
  }
  void contact() {
    data::LogRecord& l = p.LOG;
    // Clearing first also empties RX_QSL, which is what makes the default card say "Pse" instead
    // of "Tnx".
    p.LOG.clear();
    l.QSO_ID = 42;
    l.MYCALL = "LA9XYZ";
    l.CALLSIGN = "13SD123";
    l.DATE = text::day_number({1995, 3, 5});
    l.START_TIME = text::time_value(9, 5);
    l.FREQUENCY = 27555;
    l.MODE = "FM";
    l.TX_RST = "59";
    l.QSB = l.QRM = "No";
    l.QRN = "Yes";
    l.CONDS = "Good";
    l.QSL = "Yes";
    l.EQU_ID = 1;
    l.QSL_TEXT = "Tnx fer nice QSO, 73 es gd DX";
  }
  void add_equipment(int id, const char* radio, const char* mic, const char* amp, int watts,
                     const char* antenna) {
    p.EQU.clear();
    p.EQU.ID = static_cast<uint8_t>(id);
    p.EQU.RADIO = radio;
    p.EQU.MICROPHONE = mic;
    p.EQU.AMPLIFIER = amp;
    p.EQU.OUTPUT_WATTS = static_cast<int16_t>(watts);
    p.EQU.ANTENNA = antenna;
    store(p.EQU);
  }
  // Line n (from 1) of the card in QSL.TXT, without the CR that starts it.
  std::string line(int n) const {
    // The file is read again on every call, so the result follows the latest printout.
    std::string card = printed("QSL.TXT");
    size_t from = 0;
    // Each step moves past one line feed: for n = 3 two are skipped. n must not exceed the card's
    // lines, since a failed find gives npos, and adding 1 wraps it to 0, the start of the card.
    for (int i = 1; i < n; ++i) from = card.find('\n', from) + 1;
    std::string l = card.substr(from, card.find('\n', from) - from);
    // The first line carries three CRs, so all leading ones are dropped. A line of nothing but CRs
    // would make substr throw.
    return l.substr(l.find_first_not_of('\r'));
  }
  // Searches every screen presented since the list was last cleared, as the message may be gone
  // from the final one. The whole message must match, apart from surrounding blanks.
  bool message_shown(const std::string& message) const {
    return std::any_of(script.presented.begin(), script.presented.end(), [&](const console::ScreenImage& s) {
      return text::trim(s.text(24, 3, 76)) == message;
    });
  }
};

TEST_F(QslCard, PrintsTheEighteenLinesByteForByte) {
  RPTQSL(p);
  std::string card = printed("QSL.TXT");
  expect_golden("qsl_card.bin", card);
  EXPECT_EQ(std::count(card.begin(), card.end(), '\n'), 18);
  EXPECT_TRUE(card.starts_with("\r\r\r   \x0E "));
  EXPECT_TRUE(card.ends_with(" \x12 \n\r\r\r"));  // blank, DC2, the blank marker; closing CR, footer
  EXPECT_EQ(p.LOG.TX_QSL, 0);  // printing sets no QSL date
}

// Names beyond code page 437 print as the first letter of their ASCII spelling, one byte each, so
// every column stays in place; the code page's own letters (å, ó) print as they are, Greek
// letters all in Latin.
TEST_F(QslCard, NamesBeyondCodePage437PrintAsTheirFallbacks) {
  p.SYS.OPERATOR = "Bjørn Ødegård";
  p.SYS.ADDRESS = "Łąkowa 3, Żółkiewka";
  p.SYS.POSTAL_NAME = "Tromsø";
  p.SYS.PROVINCE = "Čechy Ωmega";
  p.SYS.QSL_INFO1 = "Ελλάδα Жуковский";
  p.LOG.QSL_TEXT = "Tnx QSO, Щукино → Москва €5 漢";
  RPTQSL(p);
  std::string card = printed("QSL.TXT");
  expect_golden("qsl_card_names.bin", card);
  EXPECT_EQ(card.size(), read_bytes(std::string(TALVEX_SOURCE_DIR) + "/tests/golden/qsl_card.bin").size())
      << "one byte a character: the card is as long as the plain one";
  struct Printed { int line; const char* text; };
  // \x86 is å and \xA2 is ó in code page 437. The arrow and the Chinese character have no Latin
  // spelling and print as "?", while the euro sign becomes "E".
  const Printed lines[] = {
      {2, "Operator: Bjorn Odeg\x86rd"}, {3, "Lakowa 3, Z\xA2lkiewka"}, {4, "9300 Tromso Cechy Omega"},
      {6, "Ellada Zukovskiy"}, {17, "Tnx QSO, Sukino ? Moskva E5 ?"},
  };
  for (const Printed& l : lines) EXPECT_NE(line(l.line).find(l.text), std::string::npos) << l.line << ": " << line(l.line);
}

TEST_F(QslCard, AckQslNoInAnyCaseRefusesTheCard) {
  const char* refused = "ERROR: You can not print a QSL when Ack-QSL is set to \"No\"!";
  struct Case {
    const char* qsl;
    bool printed;
  };
  // Only the complete word "No" refuses; a blank field or a lone "N" still prints.
  for (const Case& c : {Case{"No", false}, Case{"NO", false}, Case{"no", false}, Case{"nO", false},
                        Case{"Yes", true}, Case{"", true}, Case{"N", true}}) {
    SCOPED_TRACE(c.qsl);
    // A card or message left by the previous case would otherwise satisfy this one's checks.
    std::filesystem::remove(station.root() / "QSL.TXT");
    script.presented.clear();
    p.LOG.QSL = c.qsl;
    RPTQSL(p);
    EXPECT_EQ(exists("QSL.TXT"), c.printed);
    EXPECT_EQ(message_shown(refused), !c.printed);
  }
}

TEST_F(QslCard, CellsFollowTheContactAndItsEquipment) {
  struct Case {
    const char* name;
    std::function<void(data::Program&)> set;
    int line;
    std::string text;
  };
  // An empty setter checks the default contact. Midnight has its own case because a time value of
  // 0 prints as blanks, whereas 0:00 must appear.
  const Case cases[] = {
      {"received card: Tnx", [](data::Program& q) { q.LOG.RX_QSL = text::day_number({1995, 4, 1}); }, 12,
       "│ 0000042 │ Tnx │"},
      {"no received card: Pse", [](data::Program&) {}, 12, "│ 0000042 │ Pse │"},
      {"radio output without an amplifier", [](data::Program&) {}, 14, "│  Radio output       │"},
      {"amplifier output", [](data::Program& q) { q.LOG.EQU_ID = 2; }, 14, "│  Amplifier output   │"},
      {"amplifier's watts", [](data::Program& q) { q.LOG.EQU_ID = 2; }, 15, "│       300 Watts     │"},
      {"no equipment: blank, 0 watts", [](data::Program& q) { q.LOG.EQU_ID = 0; }, 15,
       "│ Amplifier: " + blanks(20) + "  │ Antenna   : " + blanks(20) + "  │         0 Watts     │"},
      {"13-character callsign fills the banner",
       [](data::Program& q) { q.LOG.MYCALL = "LA1234567890X"; }, 1,
       "   \x0E >>>>>LA1234567890X<<<<< \x14"},
      {"9:05 UTC", [](data::Program&) {}, 12, "│ 1995/03/05  │  9:05z │   27.555  │ FM   │"},
      {"midnight", [](data::Program& q) { q.LOG.START_TIME = text::time_value(0, 0); }, 12, "│  0:00z │"},
      {"own country not found: zones blank",
       [](data::Program& q) { q.SYS.COUNTRY = "Atlantis"; }, 5,
       "  WAZ-Zone: " + blanks(10 + 12 + 9) + "Atlantis" + blanks(8 + 8) + "ITU-Zone: " + blanks(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous case changed in the buffers; the equipment and country records are
    // untouched by the cases and need no renewal.
    contact();
    station_settings();
    c.set(p);
    RPTQSL(p);
    // The card holds code page 437 bytes, so the expected UTF-8 text is converted before the
    // search, and the printed line is converted back only to make a failure readable.
    std::string want = text::utf8_to_cp437(c.text);
    std::string got = line(c.line);
    EXPECT_NE(got.find(want), std::string::npos) << text::cp437_to_utf8(got);
  }
}

TEST_F(QslCard, ThePrintMenuStaysOpenForMorePrintouts) {
  // The whole dialogue is queued before MNURPT runs. Each Enter prints a card, the tag checks
  // prove that the menu is showing again, and Esc leaves it.
  script.key(keys::kEnter)
      .expect_text(20, 37, "<MNURPT>")
      .key(keys::kEnter)
      .expect_text(20, 37, "<MNURPT>")
      .key(keys::kEsc);
  MNURPT(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  expect_golden("qsl_card.bin", printed("QSL.TXT"));  // the second card replaced the first
}

}  // namespace
}  // namespace talvex::testing
