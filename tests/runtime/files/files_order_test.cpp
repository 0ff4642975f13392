// Key order and positions: which record each read gives, from every kind of position.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "tests/runtime/files/each_store.h"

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

class KeyOrder : public EachStore<FilesTest> {};
TALVEX_ON_EACH_STORE(KeyOrder);

TEST_P(KeyOrder, StringComponents) {
  const OrderCase cases[] = {
      {"letter case", "dl1abc", "DL1ABC", true},
      {"small letters count as capitals", "b", "C", false},
      {"blank padding", "AB", "ABC", false},
      {"trailing blanks", "AB   ", "AB", true},
      {"a character below blank sorts before the padding", "AB\x1F", "AB", false},
      {"a character above blank sorts after it", "AB", "AB!", false},
      {"a small letter counts as its capital against punctuation", "a", "_", false},
      {"accented letters by their code: E before e-acute", "E", "é", false},
      {"é and É are one letter, both in code page 437", "é", "É", true},
      {"ñ and Ñ are one letter", "ESPAÑA", "españa", true},
      {"ü (as Ü, 154) after é (as É, 144)", "é", "ü", false},
      {"Greek small alpha (224) and its capital beyond code page 437 are one letter", "Α", "α", true},
      {"Σ and σ, both in code page 437, are one letter", "σ", "Σ", true},
      {"a shorter Greek word before a longer one in the other case", "ελλ", "Ελλάδα", false},
      {"αθήνα (α, 224) before ŁÓDŹ (beyond code page 437), whatever the case", "αθήνα", "ŁÓDŹ", false},
      {"not letters keep their ranks: £ (156) before ¥ (157)", "£", "¥", false},
      {"not letters keep their ranks: ½ (171) before ¼ (172)", "½", "¼", false},
      {"z before u-umlaut (as Ü, 154)", "z", "ü", false},
      {"the last of code page 437 (255, no-break space) before any other", "\u00A0", "Ł", false},
      {"a code page 437 letter before one beyond it, whatever the code point", "ÿ", "Ø", false},
      {"beyond code page 437 by code point: Ø (U+00D8) before Ł (U+0141)", "Ø", "Ł", false},
      {"Ø and ø are one letter", "BJØRN", "Bjørn", true},
      {"Ł and ł are one letter", "ŁÓDŹ", "łódź", true},
      {"Š and š are one letter, after Ł", "ŁA", "šA", false},
      {"Greek capital and small", "ΑΘΉΝΑ", "αθήνα", true},
      {"Greek final sigma counts as sigma", "ΟΔΥΣΣΕΑΣ", "Οδυσσεας", true},
      {"Cyrillic capital and small", "МОСКВА", "москва", true},
      {"Cyrillic after Greek", "Ω", "Ж", false},
      {"a name that goes on beyond code page 437 after its shorter form", "Bj", "Bjø", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& iot = files.IOT;
    remove_file(iot);
    iot.create();
    for (const auto& g : {c.higher, c.lower}) {
      iot.clear();
      iot.GROUP = g;
      iot.add();
      ASSERT_EQ(iot.error_code(), 0) << iot.error_text();
    }
    iot.set_position(iot.GROUP_KY);
    // Record 1 holds the higher value, record 2 the lower.
    EXPECT_EQ(walk(iot, true), (c.equal ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{2, 1}));
    int order = compare_stored_keys(c.lower, c.higher);
    EXPECT_EQ(order, c.equal ? 0 : -1);
    EXPECT_EQ(key_value(c.lower) == key_value(c.higher), c.equal);
  }
}

TEST_P(KeyOrder, NumericComponentsAndChannelSuffix) {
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
class Positions : public EachStore<FilesTest> {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    add_contacts();
  }
  void add_contacts() {
    const int32_t dates[] = {300, 100, 200, 100, 300};
    for (int i = 0; i < 5; ++i) add_qso(i + 1, "CALL" + std::to_string(i + 1), dates[i]);
  }
  void at_date(int32_t date) {
    files.LOG.clear();
    files.LOG.DATE = date;
  }
};
TALVEX_ON_EACH_STORE(Positions);

TEST_P(Positions, EveryKindOfPositionInBothDirections) {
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

TEST_P(Positions, AReadMovesThePositionAndTurningBackGivesThePrecedingRecord) {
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

TEST_P(Positions, AtEndAtStartAndSkip) {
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

TEST_P(Positions, ReadByNumberAndByKey) {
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
  log.CALLSIGN = "call4";  // letters count as capitals
  log.QSO_ID = 4;
  log.read(log.CALLSIGN_KY);
  EXPECT_EQ(log.record_number(), 4);
  log.QSO_ID = 5;
  log.read(log.CALLSIGN_KY);
  EXPECT_EQ(log.error_code(), RECORD_NOT_FOUND);
}

TEST_P(Positions, WritesKeepThePlace) {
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

TEST_P(Positions, AKeyOfAnotherFileIsRefused) {
  files.LOG.set_position(files.COU.ID_KY);
  EXPECT_NE(files.LOG.error_code(), 0);
  files.LOG.set_position(files.LOG.DATE_KY);
  EXPECT_EQ(files.LOG.error_code(), 0);
}

// Consecutive reads in one direction step one statement (a walk) until anything could change
// what it sees. Each case walks DATE_KY part way over a fresh file, does something, reads on.
class Walks : public Positions {
 protected:
  // The five contacts again, in a new file.
  void refill() {
    remove_file(files.LOG);
    files.LOG.create();
    ASSERT_EQ(files.LOG.error_code(), 0) << files.LOG.error_text();
    add_contacts();
  }
  // An add of what the buffer holds, with a new number and date: no clear before it.
  void add_here(int32_t id, int32_t date) {
    files.LOG.QSO_ID = id;
    files.LOG.DATE = date;
    files.LOG.add();
  }
};
TALVEX_ON_EACH_STORE(Walks);

TEST_P(Walks, WhatIsDoneOnTheWayIsSeenByTheReadsAfterIt) {
  auto& log = files.LOG;
  struct Case {
    const char* what;
    bool forward;
    int reads;  // before the change: from the first entry (100,2) or the last (300,5)
    std::function<void()> change;
    std::vector<int32_t> then;  // the reads on in the same direction
  };
  const Case cases[] = {
      {"nothing", true, 2, [] {}, {3, 1, 5}},
      {"the buffer cleared", true, 2, [&] { log.clear(); }, {3, 1, 5}},
      {"at_end, at_start and count asked", true, 2, [&] { log.at_end(), log.at_start(), log.count(); }, {3, 1, 5}},
      {"a skip", true, 2, [&] { log.skip(1); }, {1, 5}},
      {"add of a later value", true, 2, [&] { add_here(6, 250); }, {1, 5}},
      {"add of an earlier value", true, 2, [&] { add_here(6, 50); }, {2, 4, 3, 1, 5}},
      {"add of the value read, among its duplicates", true, 1, [&] { add_here(6, 100); }, {3, 1, 5}},
      {"add behind, walking back", false, 2, [&] { add_here(6, 300); }, {5, 1, 3, 4, 2}},
      {"put of the record read to a later value", true, 2, [&] { log.DATE = 250, log.put(); }, {3, 4, 1, 5}},
      {"put of the record read to an earlier value, walking back", false, 2, [&] { log.DATE = 150, log.put(); },
       {3, 1, 4, 2}},
      {"remove of the record read", true, 3, [&] { log.remove(); }, {1, 5}},
      {"remove, walking back", false, 1, [&] { log.remove(); }, {1, 3, 4, 2}},
      {"read by number", true, 2, [&] { log.read(1); }, {5}},
      {"read by another key", true, 2, [&] { log.QSO_ID = 2, log.read(log.QSOID_KY); }, {4, 3, 1, 5}},
      {"position at an entry", true, 2, [&] { log.DATE = 300, log.set_position_at(log.DATE_KY, 1); }, {1, 5}},
      {"position at a value", true, 2, [&] { log.DATE = 300, log.set_position_from_buffer(log.DATE_KY); }, {1, 5}},
      {"position at the first entry", true, 2, [&] { log.set_position(log.DATE_KY); }, {2, 4, 3, 1, 5}},
      {"position in record order", true, 2, [&] { log.set_position(); }, {1, 2, 3, 4, 5}},
      {"a batch with an add", true, 2, [&] { log.begin(), add_here(6, 50), log.commit(); }, {2, 4, 3, 1, 5}},
      {"reads and an add in a batch rolled back", true, 2,
       [&] { log.begin(), log.next(), add_here(6, 50), log.next(), log.rollback(); }, {4, 3, 1, 5}},
      {"reads in a batch committed", true, 2, [&] { log.begin(), log.next(), log.commit(); }, {1, 5}},
      {"keys rebuilt", true, 2, [&] { log.rebuild_keys(); }, {3, 1, 5}},
      {"pack: record order from the start", true, 2, [&] { log.pack(); }, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    refill();
    log.set_position(log.DATE_KY);
    for (int i = 0; i < c.reads; ++i) c.forward ? log.next() : log.previous();
    c.change();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    EXPECT_EQ(walk(log, c.forward), c.then);
  }
}

// 'N' next, 'P' previous (each giving its record, 0 when there is none), '+' and '-' skips.
TEST_P(Positions, AWalkTurnsAroundWhereItStands) {
  auto& log = files.LOG;
  struct Case {
    const char* what;
    std::function<void()> position;
    std::string moves;
    std::vector<int32_t> records;
  };
  const Case cases[] = {
      {"key with duplicates", [&] { log.set_position(log.DATE_KY); }, "NNNPPPNN", {2, 4, 3, 4, 2, 0, 4, 3}},
      {"key without duplicates", [&] { log.set_position(log.CALLSIGN_KY); }, "NNPNNNNNNP", {1, 2, 1, 2, 3, 4, 5, 0, 0, 4}},
      {"record order", [&] { log.set_position(); }, "PPNN+PN", {5, 4, 5, 0, 5, 0}},
      {"skips", [&] { log.set_position(log.DATE_KY); }, "N++P-NN-P", {2, 4, 4, 3, 2}},
      {"inside duplicates", [&] { at_date(100), log.set_position_at(log.DATE_KY, 4); }, "NPNNP", {4, 2, 4, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.position();
    std::vector<int32_t> records;
    for (char m : c.moves) {
      if (m == '+' || m == '-') {
        log.skip(m == '+' ? 1 : -1);
        continue;
      }
      m == 'N' ? log.next() : log.previous();
      records.push_back(log.error_code() == 0 ? log.record_number() : 0);
    }
    EXPECT_EQ(records, c.records);
  }
}

// Along a key whose values never repeat, an exact entry is found by one search on the values,
// which leaves out the entry of that value when its record number lies before the one given.
TEST_P(Positions, AnExactEntryAlongAKeyWhoseValuesNeverRepeat) {
  auto& log = files.LOG;
  struct Case {
    int32_t record;  // of the position at (CALL3, 3), whose record is 3
    std::vector<int32_t> forward, backward;
  };
  const Case cases[] = {{3, {3, 4, 5}, {3, 2, 1}}, {4, {4, 5}, {3, 2, 1}}, {2, {3, 4, 5}, {2, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    for (bool forward : {true, false}) {
      log.clear();
      log.CALLSIGN = "CALL3";
      log.QSO_ID = 3;
      log.set_position_at(log.CALLSIGN_KY, c.record);
      EXPECT_EQ(walk(log, forward), forward ? c.forward : c.backward);
    }
  }
}

// One file, two orders in turn: each read goes back to its order's place and reads on from it.
TEST_P(Positions, TwoOrdersWalkedInTurn) {
  auto& log = files.LOG;
  struct Order {
    Key key;
    std::function<void()> restore;  // puts the key fields of the place back into the buffer
    std::vector<int32_t> read;
  };
  Order by_date{log.DATE_KY, {}, {}}, by_call{log.CALLSIGN_KY, {}, {}};
  auto read_on = [&](Order& o) {
    log.clear();
    if (o.read.empty()) {
      log.set_position(o.key);
    } else {
      o.restore();
      log.set_position_at(o.key, o.read.back());
      log.skip(1);
    }
    log.next();
    if (log.error_code() != 0) return;
    o.read.push_back(log.record_number());
    int32_t date = log.DATE, id = log.QSO_ID;
    std::string call = log.CALLSIGN;
    if (&o == &by_date) o.restore = [&log, date] { log.DATE = date; };
    else o.restore = [&log, call, id] { log.CALLSIGN = call, log.QSO_ID = id; };
  };
  for (int i = 0; i < 6; ++i) read_on(by_date), read_on(by_call);
  EXPECT_EQ(by_date.read, (std::vector<int32_t>{2, 4, 3, 1, 5}));
  EXPECT_EQ(by_call.read, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_P(Positions, AtEndAsksWithoutDisturbingAWalk) {
  auto& log = files.LOG;
  std::vector<int32_t> read;
  log.set_position(log.DATE_KY);
  while (!log.at_end()) {
    log.next();
    read.push_back(log.record_number());
  }
  EXPECT_EQ(read, (std::vector<int32_t>{2, 4, 3, 1, 5}));
  EXPECT_TRUE(log.at_end());
  log.previous();
  EXPECT_EQ(log.record_number(), 1);
}

// The local files are held for the whole process: a second open of the logbook is refused while
// the first walks it, and the walk goes on undisturbed.
class LocalPositions : public Positions {};
INSTANTIATE_TEST_SUITE_P(Stores, LocalPositions, ::testing::Values(StoreKind::LOCAL), store_name);

TEST_P(LocalPositions, ASecondOpenDuringAWalkIsRefused) {
  auto& log = files.LOG;
  log.set_position(log.DATE_KY);
  log.next();
  log.next();
  data::DataFiles other(station.root());
  other.LOG.open();
  EXPECT_EQ(other.LOG.error_code(), FILE_IN_USE);
  EXPECT_EQ(walk(log, true), (std::vector<int32_t>{3, 1, 5}));
}

// A text key whose values repeat: the walk steps through the entries of one value (the values it
// was started from must stay bound while the buffer changes) and on into the next values.
class RepeatedValues : public EachStore<FilesTest> {
 protected:
  // n contacts on dates i % dates, in one batch; their record numbers in DATE_KY order.
  std::vector<int32_t> add_by_date(int32_t n, int32_t dates) {
    std::vector<std::pair<int32_t, int32_t>> entries;  // (date, record number)
    files.LOG.begin();
    for (int32_t i = 1; i <= n; ++i) {
      add_qso(i, "C" + std::to_string(i), i % dates);
      entries.emplace_back(i % dates, i);
    }
    files.LOG.commit();
    std::sort(entries.begin(), entries.end());
    std::vector<int32_t> by_date;
    for (const auto& e : entries) by_date.push_back(e.second);
    return by_date;
  }
};
TALVEX_ON_EACH_STORE(RepeatedValues);

TEST_P(RepeatedValues, AWalkThroughRepeatedTextValues) {
  auto& cou = files.COU;
  const char* names[] = {"ITALY", "FRANCE", "ITALY", "ITALY", "GERMANY", "ITALY"};
  for (int i = 0; i < 6; ++i) {
    cou.clear();
    cou.ID = static_cast<int16_t>(i + 1);
    cou.COUNTRY = names[i];
    cou.add();
    ASSERT_EQ(cou.error_code(), 0) << cou.error_text();
  }
  cou.clear();
  cou.COUNTRY = "Italy";
  cou.set_position_at(cou.COUNTRY_KY, 3);
  EXPECT_EQ(walk(cou, true), (std::vector<int32_t>{3, 4, 6}));
  cou.COUNTRY = "ITALY";
  cou.set_position_at(cou.COUNTRY_KY, 4);
  EXPECT_EQ(walk(cou, false), (std::vector<int32_t>{4, 3, 1, 5, 2}));
}

// Walks longer than any page a store may fetch at once: along a key with many entries of each
// value, from an edge and from an entry, both ways, and in record order, with skips between.
TEST_P(RepeatedValues, WalksLongerThanAPage) {
  auto& log = files.LOG;
  const std::vector<int32_t> by_date = add_by_date(150, 7);
  std::vector<int32_t> all;
  for (int32_t i = 1; i <= 150; ++i) all.push_back(i);

  log.set_position(log.DATE_KY);
  EXPECT_EQ(walk(log, true), by_date);
  log.set_position(log.DATE_KY);
  EXPECT_EQ(walk(log, false), std::vector<int32_t>(by_date.rbegin(), by_date.rend()));
  log.clear();
  log.DATE = 3;
  log.set_position_at(log.DATE_KY, 52);  // the middle of date 3's entries
  auto from = std::find(by_date.begin(), by_date.end(), 52);
  EXPECT_EQ(walk(log, true), std::vector<int32_t>(from, by_date.end()));
  log.DATE = 3;  // the walk has read other dates into the buffer
  log.set_position_at(log.DATE_KY, 52);
  EXPECT_EQ(walk(log, false), std::vector<int32_t>(std::make_reverse_iterator(from + 1), by_date.rend()));
  log.set_position();
  EXPECT_EQ(walk(log, true), all);
  log.set_position();
  log.skip(100);
  log.next();
  EXPECT_EQ(log.record_number(), 101);
  log.skip(-60);
  log.previous();
  EXPECT_EQ(log.record_number(), 40);
}

// What a walk gives does not depend on how many reads it was told to expect (expect_reads),
// fewer or more than it makes, nor on at_end asked between its reads.
TEST_P(RepeatedValues, AWalkGivesTheSameWhateverItWasToldToExpect) {
  auto& log = files.LOG;
  const std::vector<int32_t> by_date = add_by_date(80, 5);
  auto from = std::find(by_date.begin(), by_date.end(), 42);  // date 2
  const std::vector<int32_t> on(from + 1, by_date.end()), back(std::make_reverse_iterator(from), by_date.rend());
  for (int expected : {1, 2, 12, 31, 32, 33, 200}) {
    SCOPED_TRACE(expected);
    log.set_position(log.DATE_KY);
    log.expect_reads(expected);
    EXPECT_EQ(walk(log, true), by_date);
    log.clear();
    log.DATE = 2;
    log.set_position_at(log.DATE_KY, 42);
    log.expect_reads(expected);
    log.skip(1);
    EXPECT_EQ(walk(log, true), on);
    log.DATE = 2;
    log.set_position_at(log.DATE_KY, 42);
    log.expect_reads(expected);
    log.skip(-1);
    EXPECT_EQ(walk(log, false), back);
    std::vector<int32_t> asked;
    log.set_position(log.DATE_KY);
    log.expect_reads(expected);
    for (int n = 0; n < 100 && !log.at_end(); ++n) {
      log.next();
      asked.push_back(log.record_number());
    }
    EXPECT_EQ(asked, by_date);
    EXPECT_TRUE(log.at_end());
  }
}

}  // namespace
}  // namespace talvex::files::testing
