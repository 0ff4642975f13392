// F2 and F3 in a logbook table: today's date stamped into the highlighted contact and written at
// once, its mark shown on the page; every refusal leaves the contact as it was.
#include "logbook/procedures.h"
#include "tests/logbook/fixture.h"
#include "tests/support/fault_vfs.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

const int32_t kEarlier = text::day_number({2024, 3, 15});
const char* const kTxNotWanted = "ERROR: TX-QSL can not be set when Ack-QSL is set to \"No\"!";
const char* const kRxNotWanted = "ERROR: RX-QSL can not be set when Ack-QSL is set to \"No\"!";
const char* const kTxSet = "ERROR: TX-QSL date is already filled in with a date earlier!";
const char* const kRxSet = "ERROR: RX-QSL date is already filled in with a date earlier!";

struct StampCase {
  const char* name;
  int key;
  const char* qsl;
  int32_t tx, rx;         // stored before
  const char* message;    // nullptr: stamped
  int32_t tx_after, rx_after;  // -1: today
};

const StampCase kStamps[] = {
    {"SentStampsToday", F(2), "Yes", 0, 0, nullptr, -1, 0},
    {"ReceivedStampsToday", F(3), "Yes", 0, 0, nullptr, 0, -1},
    {"SmallLettersYesCounts", F(2), "yes", 0, 0, nullptr, -1, 0},
    {"SentOnNoChangesNothing", F(2), "No", 0, 0, kTxNotWanted, 0, 0},
    {"SentOnNoRefusedEvenWithADate", F(2), "No", kEarlier, 0, kTxNotWanted, kEarlier, 0},
    {"ReceivedOnNoRefusedEvenWithADate", F(3), "No", 0, kEarlier, kRxNotWanted, 0, kEarlier},
    {"SentAlreadySet", F(2), "Yes", kEarlier, 0, kTxSet, kEarlier, 0},
    {"ReceivedAlreadySet", F(3), "Yes", kEarlier, kEarlier, kRxSet, kEarlier, kEarlier},
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class QslStamps : public LogbookTest, public ::testing::WithParamInterface<StampCase> {};

std::string mark(int32_t date) { return date ? "√" : " "; }

// The stamp is made on the second row: the table reads the highlighted contact before the call.
TEST_P(QslStamps, StampOrRefusal) {
  const StampCase& c = GetParam();
  int32_t today = con.today();
  int32_t tx_after = c.tx_after < 0 ? today : c.tx_after, rx_after = c.rx_after < 0 ? today : c.rx_after;
  add_contact({.qso_id = 1, .callsign = "LA1ABC"});
  add_contact({.qso_id = 2, .callsign = "DL2XYZ", .qsl = c.qsl, .tx_qsl = c.tx, .rx_qsl = c.rx});
  script.key(kDown).key(c.key);
  if (c.message) script.expect_text(24, 3, text::centre(c.message, 76)).key(kEsc);  // ends it early
  script.expect_text(10, 76, mark(tx_after)).expect_text(10, 78, mark(rx_after)).key(kCtrlEsc);
  TBLLOG1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  ASSERT_TRUE(read_contact(2));
  EXPECT_EQ(p.LOG.TX_QSL, tx_after);
  EXPECT_EQ(p.LOG.RX_QSL, rx_after);
  EXPECT_EQ(p.LOG.CALLSIGN, text::fit("DL2XYZ", 13));
  ASSERT_TRUE(read_contact(1));
  EXPECT_EQ(p.LOG.TX_QSL + p.LOG.RX_QSL, 0) << "the contact above was stamped";
}

INSTANTIATE_TEST_SUITE_P(Logbook, QslStamps, ::testing::ValuesIn(kStamps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogbookTest, StampOnAnyOtherKeyDoesNothing) {
  add_contact({.qso_id = 1});
  ASSERT_TRUE(read_contact(1));
  con.set_last_key(F(4));
  TBLLOG_Q(p);
  ASSERT_TRUE(read_contact(1));
  EXPECT_EQ(p.LOG.TX_QSL + p.LOG.RX_QSL, 0);
}

// A key that acts on the highlighted contact ends the search typed before it: "3" typed after
// F3 on contact 5 searches for 3, not for 53, and the next stamp lands on contact 3.
TEST_F(LogbookTest, AStampEndsTheSearchTypedBeforeIt) {
  for (int32_t id : {3, 5, 53}) add_contact({.qso_id = id, .callsign = "LA" + std::to_string(id) + "X"});
  script.type("5").wait(60).key(F(3)).type("3").wait(60).key(F(2)).key(kCtrlEsc);
  TBLLOG1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  const int32_t today = con.today();
  const std::pair<int32_t, std::pair<int32_t, int32_t>> expected[] = {
      {3, {today, 0}}, {5, {0, today}}, {53, {0, 0}}};
  for (const auto& [id, stamps] : expected) {
    ASSERT_TRUE(read_contact(id));
    EXPECT_EQ(std::make_pair(p.LOG.TX_QSL, p.LOG.RX_QSL), stamps) << "contact " << id;
  }
}

// The fault VFS comes first: it is the default VFS before any file opens and after all close.
struct FaultFirst {
  files::testing::FaultVfs vfs;
};
class StampWriteFault : public FaultFirst, public LogbookTest {};

// A stamp the disk refuses is said in the stop dialog, as a form's failed write is; going on,
// the page shows the contact as the file holds it, without the mark.
TEST_F(StampWriteFault, IsReportedAndTheMarkStaysOff) {
  add_contact({.qso_id = 1});
  vfs.arm(files::testing::FaultCall::WRITE, 1, SQLITE_FULL, false);
  script.key(F(2)).expect_text(10, 3, "Feil: DISK FULL. Ved endring i LOGBOOK").key(kEnter);
  script.expect_text(9, 76, " ").key(kCtrlEsc);
  TBLLOG1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_TRUE(vfs.fired());
  ASSERT_TRUE(read_contact(1));
  EXPECT_EQ(p.LOG.TX_QSL, 0);
}

}  // namespace
}  // namespace talvex::testing
