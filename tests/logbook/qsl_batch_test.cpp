// F5 and F6 of a logbook table: every QSL card or label that is due in one printout, stopped with
// Ctrl-Esc between two, and the contacts printed, only those, stamped as sent when asked.
#include <fstream>
#include <sstream>

#include "logbook/procedures.h"
#include "tests/logbook/fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

const int32_t kEarlier = text::day_number({2024, 3, 15});

std::string read_file(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

class QslBatch : public LogbookTest {
 protected:
  // Contacts 1..n due, and three that are not: a card sent, Ack-QSL No, a card sent and received.
  void log_due(int n) {
    for (int id = 1; id <= n; ++id) add_contact({.qso_id = id, .callsign = "LA" + std::to_string(id) + "DUE"});
    add_contact({.qso_id = 101, .callsign = "SENT1", .tx_qsl = kEarlier});
    add_contact({.qso_id = 102, .callsign = "NOCARD", .qsl = "No"});
    add_contact({.qso_id = 103, .callsign = "BOTH1", .tx_qsl = kEarlier, .rx_qsl = kEarlier});
  }
  std::vector<int32_t> stamped() {
    std::vector<int32_t> ids;
    p.LOG.set_position(p.LOG.QSOID_KY);
    for (p.LOG.next(); p.LOG.error_code() == 0; p.LOG.next())
      if (p.LOG.TX_QSL == con.today()) ids.push_back(p.LOG.QSO_ID);
    return ids;
  }
  std::string printed() { return read_file(station.root() / "CARDS.TXT"); }
};

struct BatchCase {
  const char* name;
  int due;
  int key;                  // F(5) cards, F(6) labels
  int stop_after;           // cards printed before Ctrl-Esc; 0: none typed
  int answer;               // the answer to the stamp question; 0: not asked
  int printed, stamped;
};

const BatchCase kBatches[] = {
    {"NoneDue", 0, F(5), 0, 0, 0, 0},
    {"OneCardStamped", 1, F(5), 0, kEnter, 1, 1},
    {"SixtyCardsStamped", 60, F(5), 0, kEnter, 60, 60},
    {"SixtyCardsNotStamped", 60, F(5), 0, kEsc, 60, 0},
    {"StoppedAfterTwentyOnlyThoseStamped", 60, F(5), 20, kEnter, 20, 20},
    {"LabelsLikewise", 3, F(6), 0, kEnter, 3, 3},
};

class QslBatches : public QslBatch, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(QslBatches, PrintAndStamp) {
  const BatchCase& c = GetParam();
  log_due(c.due);
  p.SYS.RPT_QSL = "CARDS.TXT";
  p.SYS.RPT_LBL = "CARDS.TXT";
  script.key(c.key);
  // Each card polls the keys once before the next: a wait lets that many cards through.
  if (c.stop_after) script.wait(c.stop_after - 1).key(kCtrlEsc);
  else if (c.printed > 1) script.wait(c.printed);
  if (c.due == 0)
    script.expect_text(24, 3, text::centre("INFO: No QSL cards due: no contact with Ack-QSL Yes is without TX-QSL.", 76))
        .key(kEsc);
  if (c.answer) {
    std::string things = c.key == F(5) ? "QSL cards" : "QSL labels";
    script.expect_text(24, 3, text::centre("Stamp the " + std::to_string(c.printed) + " " + things +
                                               " printed as sent today? Enter=Yes Esc=No", 76));
    script.key(c.answer);
  }
  script.key(kCtrlEsc);
  TBLLOG1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  std::string out = c.due ? printed() : "";
  EXPECT_EQ(count(out, c.key == F(5) ? "Confirming QSO with radio station" : "Cnf qso with"),
            static_cast<size_t>(c.printed));
  for (int id = 1; id <= c.printed; ++id) EXPECT_NE(out.find("LA" + std::to_string(id) + "DUE"), std::string::npos);
  EXPECT_EQ(out.find("SENT1") == std::string::npos && out.find("NOCARD") == std::string::npos, true);
  std::vector<int32_t> want;
  for (int id = 1; id <= c.stamped; ++id) want.push_back(id);
  EXPECT_EQ(stamped(), want);
}

INSTANTIATE_TEST_SUITE_P(Logbook, QslBatches, ::testing::ValuesIn(kBatches),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvex::testing
