// Key order and positions: which record each read gives, from every kind of position.
#include <functional>
#include <vector>

#include "tests/runtime/files_fixture.h"

namespace talvex::files::testing {
namespace {

using text::fit;

// The record numbers that reads in one direction give until the first failure.
std::vector<int32_t> walk(RecordFile& f, bool forward) {
  std::vector<int32_t> out;
  for (;;) {
    forward ? f.next() : f.previous();
    if (f.error_code() != 0) break;
    out.push_back(f.record_number());
  }
  EXPECT_EQ(f.error_code(), RECORD_NOT_AVAILABLE) << f.error_text();
  return out;
}

// Two IOTA group names in the order GROUP_KY must hold them; the higher is added first, so a
// wrong order cannot come out of record order by accident. Equal names come in record order.
struct OrderCase {
  const char* what;
  std::string lower;
  std::string higher;
  bool equal;
};

class KeyOrder : public FilesTest {};

TEST_F(KeyOrder, StringComponents) {
  const OrderCase cases[] = {
      {"letter case", "dl1abc", "DL1ABC", true},
      {"small letters count as capitals", "b", "C", false},
      {"blank padding", "AB", "ABC", false},
      {"trailing blanks", "AB   ", "AB", true},
      {"a character below blank sorts before the padding", "AB\x1F", "AB", false},
      {"a character above blank sorts after it", "AB", "AB!", false},
      {"a small letter counts as its capital against punctuation", "a", "_", false},
      {"accented letters by their code: E before e-acute", "E", "\x82", false},
      {"e-acute (130) before E-acute (144): no case folding", "\x82", "\x90", false},
      {"z before u-umlaut (129)", "z", "\x81", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& iot = files.IOT;
    iot.close();
    std::filesystem::remove(station.file("IOTA"));
    iot.create();
    for (const auto& g : {c.higher, c.lower}) {
      iot.clear();
      iot.GROUP = fit(g, 67);
      iot.add();
      ASSERT_EQ(iot.error_code(), 0) << iot.error_text();
    }
    iot.set_position(iot.GROUP_KY);
    // Record 1 holds the higher value, record 2 the lower.
    EXPECT_EQ(walk(iot, true), (c.equal ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{2, 1}));
  }
}

TEST_F(KeyOrder, NumericComponentsAndChannelSuffix) {
  struct Channel { int16_t channel; const char* a; };
  // Added in this order; CHANNEL_KY must give them sorted as listed in the comment.
  const Channel added[] = {{9, "A"}, {0, " "}, {9, " "}, {-1, " "}, {-999, " "}, {10, " "}, {9, " "}};
  auto& frq = files.FRQ;
  for (size_t i = 0; i < std::size(added); ++i) {
    frq.clear();
    frq.FREQUENCY = 26000 + static_cast<int32_t>(i);
    frq.CHANNEL = added[i].channel;
    frq.A = added[i].a;
    frq.add();
    ASSERT_EQ(frq.error_code(), 0);
  }
  frq.set_position(frq.CHANNEL_KY);
  // -999, -1, 0, 9 (records 3 and 7 in record order), 9 "A", 10
  EXPECT_EQ(walk(frq, true), (std::vector<int32_t>{5, 4, 2, 3, 7, 1, 6}));
}

// Five contacts on three dates; DATE_KY order: (100,2) (100,4) (200,3) (300,1) (300,5).
class Positions : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    const int32_t dates[] = {300, 100, 200, 100, 300};
    for (int i = 0; i < 5; ++i) add_qso(i + 1, "CALL" + std::to_string(i + 1), dates[i]);
  }
  void at_date(int32_t date) {
    files.LOG.clear();
    files.LOG.DATE = date;
  }
};

TEST_F(Positions, EveryKindOfPositionInBothDirections) {
  auto& log = files.LOG;
  struct Case {
    const char* what;
    std::function<void()> position;
    std::vector<int32_t> forward;
    std::vector<int32_t> backward;
  };
  const Case cases[] = {
      {"record order", [&] { log.set_position(); }, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
      {"key from the first entry", [&] { log.set_position(log.DATE_KY); }, {2, 4, 3, 1, 5}, {5, 1, 3, 4, 2}},
      {"value with duplicates", [&] { at_date(100), log.set_position_from_buffer(log.DATE_KY); },
       {2, 4, 3, 1, 5}, {4, 2}},
      {"value between entries", [&] { at_date(150), log.set_position_from_buffer(log.DATE_KY); },
       {3, 1, 5}, {4, 2}},
      {"value of the last entries", [&] { at_date(300), log.set_position_from_buffer(log.DATE_KY); },
       {1, 5}, {5, 1, 3, 4, 2}},
      {"high values", [&] { log.clear(HIGH_VALUES), log.set_position_from_buffer(log.DATE_KY); },
       {}, {5, 1, 3, 4, 2}},
      {"low values", [&] { log.clear(LOW_VALUES), log.set_position_from_buffer(log.DATE_KY); },
       {2, 4, 3, 1, 5}, {}},
      {"exact entry inside duplicates", [&] { at_date(100), log.set_position_at(log.DATE_KY, 4); },
       {4, 3, 1, 5}, {4, 2}},
      {"exact entry of a later value", [&] { at_date(300), log.set_position_at(log.DATE_KY, 1); },
       {1, 5}, {1, 3, 4, 2}},
      {"entry that does not exist", [&] { at_date(200), log.set_position_at(log.DATE_KY, 2); },
       {3, 1, 5}, {4, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.position();
    EXPECT_EQ(walk(log, true), c.forward);
    c.position();
    EXPECT_EQ(walk(log, false), c.backward);
  }
}

TEST_F(Positions, AReadMovesThePositionAndTurningBackGivesThePrecedingRecord) {
  auto& log = files.LOG;
  log.set_position(log.DATE_KY);
  log.next();
  log.next();
  log.next();  // (200,3)
  EXPECT_EQ(log.record_number(), 3);
  log.previous();
  EXPECT_EQ(log.record_number(), 4);
  // A read by number puts the position on that record in the order in use.
  log.read(1);
  log.next();
  EXPECT_EQ(log.record_number(), 5);
  // A failed read changes neither the buffer nor the current record.
  log.next();
  EXPECT_EQ(log.error_code(), RECORD_NOT_AVAILABLE);
  EXPECT_EQ(log.record_number(), 5);
  EXPECT_EQ(log.QSO_ID, 5);
}

TEST_F(Positions, AtEndAtStartAndSkip) {
  auto& log = files.LOG;
  log.set_position(log.DATE_KY);
  EXPECT_FALSE(log.at_end());
  EXPECT_FALSE(log.at_start());  // a previous read would give the last entry
  log.skip(2);  // as two reads of (100,2) and (100,4), without reading
  EXPECT_EQ(log.record_number(), 5);  // still the record added last: skip reads nothing
  log.next();
  EXPECT_EQ(log.record_number(), 3);
  log.skip(-2);  // back onto (100,2): nothing precedes it
  EXPECT_TRUE(log.at_start());
  log.next();
  EXPECT_EQ(log.record_number(), 4);
  log.skip(10);
  EXPECT_TRUE(log.at_end());
  log.previous();
  EXPECT_EQ(log.record_number(), 5);
  EXPECT_EQ(log.error_code(), 0);
}

TEST_F(Positions, ReadByNumberAndByKey) {
  auto& log = files.LOG;
  log.read(3);
  EXPECT_EQ(log.QSO_ID, 3);
  EXPECT_EQ(log.DATE, 200);
  log.read(0);
  EXPECT_EQ(log.error_code(), 0);
  EXPECT_EQ(log.record_number(), 0);
  log.read(9);
  EXPECT_EQ(log.error_code(), RECORD_NOT_FOUND);
  // By key: the first entry of the value, duplicates in record order.
  at_date(300);
  log.read(log.DATE_KY);
  EXPECT_EQ(log.record_number(), 1);
  log.clear();
  log.CALLSIGN = fit("call4", 13);  // letters count as capitals
  log.QSO_ID = 4;
  log.read(log.CALLSIGN_KY);
  EXPECT_EQ(log.record_number(), 4);
  log.QSO_ID = 5;
  log.read(log.CALLSIGN_KY);
  EXPECT_EQ(log.error_code(), RECORD_NOT_FOUND);
}

TEST_F(Positions, WritesKeepThePlace) {
  auto& log = files.LOG;
  log.set_position(log.DATE_KY);
  log.next();
  log.next();  // (100,4)
  log.remove();
  EXPECT_EQ(log.record_number(), 0);
  log.next();  // the place of the removed entry is kept
  EXPECT_EQ(log.record_number(), 3);
  log.DATE = 50;
  log.put();
  ASSERT_EQ(log.error_code(), 0);
  log.next();  // from where record 3 was read, not from its new value
  EXPECT_EQ(log.record_number(), 1);
  add_qso(6, "NEW", 250);  // an add positions on the new record
  EXPECT_EQ(log.record_number(), 6);
  log.set_position(log.DATE_KY);
  EXPECT_EQ(walk(log, true), (std::vector<int32_t>{3, 2, 6, 1, 5}));
  EXPECT_EQ(log.count(), 5);
  EXPECT_EQ(log.count(log.DATE_KY), 5);
}

TEST_F(Positions, AKeyOfAnotherFileIsRefused) {
  files.LOG.set_position(files.COU.ID_KY);
  EXPECT_NE(files.LOG.error_code(), 0);
  files.LOG.set_position(files.LOG.DATE_KY);
  EXPECT_EQ(files.LOG.error_code(), 0);
}

}  // namespace
}  // namespace talvex::files::testing
