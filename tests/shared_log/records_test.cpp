// Two positions writing one shared log, at the record level: a write over a record the other
// position changed or removed since it was read, QSO numbers taken at the same moment, the
// import's duplicate check against contacts added while it runs, and a pack with others connected.
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "data/kept_record.h"
#include "data/qso_number.h"
#include "exchange/import.h"
#include "tests/shared_log/fixture.h"

namespace talvex::testing {
namespace {

// A changes or removes contact 1 after reading it; b meanwhile changed it, removed it or only
// read it. Refused writes leave b's version of the record.
TEST_F(SharedLogTest, AWriteOverAnotherPositionsChangeIsRefused) {
  enum class Other { CHANGES, REMOVES, READS };
  struct Case {
    const char* name;
    Other other;
    bool remove_here;
    int code;
  } cases[] = {
      {"ChangedThenChangedHere", Other::CHANGES, false, files::CHANGED_ELSEWHERE},
      {"ChangedThenRemovedHere", Other::CHANGES, true, files::CHANGED_ELSEWHERE},
      {"RemovedThenChangedHere", Other::REMOVES, false, files::RECORD_NOT_FOUND},
      {"RemovedThenRemovedHere", Other::REMOVES, true, files::RECORD_NOT_FOUND},
      {"ReadThenChangedHere", Other::READS, false, files::NO_ERROR},
      {"ReadThenRemovedHere", Other::READS, true, files::NO_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a->add_contact(1, "LA1ABC");
    ASSERT_TRUE(a->read_contact(1));
    ASSERT_TRUE(b->read_contact(1));
    if (c.other == Other::CHANGES) b->p.LOG.OPERATOR = "Other", b->p.LOG.put();
    if (c.other == Other::REMOVES) b->p.LOG.remove();
    ASSERT_EQ(b->p.LOG.error_code(), 0) << b->p.LOG.error_text();

    a->p.LOG.OPERATOR = "Mine";
    c.remove_here ? a->p.LOG.remove() : a->p.LOG.put();
    EXPECT_EQ(a->p.LOG.error_code(), c.code) << a->p.LOG.error_text();
    EXPECT_EQ(a->p.LOG.error_text(), files::error_text_of(c.code));

    bool there = b->read_contact(1);
    bool written_here = c.other == Other::READS;
    EXPECT_EQ(there, written_here ? !c.remove_here : c.other == Other::CHANGES);
    if (there) {
      EXPECT_EQ(text::clip(b->p.LOG.OPERATOR), written_here ? "Mine" : "Other");
    }
    if (there) b->p.LOG.remove();
  }
}

// The version a position writes over is that of its own last write or read: its second write
// goes through, and so does one after reading the other's change; a batch rolled back leaves no
// version behind that the record no longer has.
TEST_F(SharedLogTest, OwnWritesAndFreshReadsAreWrittenOver) {
  data::LogFile& log = a->p.LOG;
  a->add_contact(1, "LA1ABC");
  for (const char* name : {"First", "Second"}) {
    log.OPERATOR = name;
    log.put();
    ASSERT_EQ(log.error_code(), 0) << name << ": " << log.error_text();
  }
  ASSERT_TRUE(b->read_contact(1));
  b->p.LOG.ADDRESS = "Storgata 1";
  b->p.LOG.put();
  ASSERT_TRUE(a->read_contact(1));
  EXPECT_EQ(text::clip(log.ADDRESS), "Storgata 1");
  {
    files::Transaction batch(log);
    log.OPERATOR = "Undone";
    log.put();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
  }  // rolled back
  log.OPERATOR = "Third";
  log.put();
  EXPECT_EQ(log.error_code(), 0) << log.error_text();
  ASSERT_TRUE(b->read_contact(1));
  EXPECT_EQ(text::clip(b->p.LOG.OPERATOR), "Third");
}

// A record kept aside around a call that reads it again (a hot key's table over a form) is
// still checked against the version the caller read: the other position's change, before the
// call or during it, is refused as without the call; the callee's own changes are this
// position's, and the caller's write goes over them as it does on local files.
TEST_F(SharedLogTest, AKeptRecordIsCheckedAgainstTheVersionTheCallerRead) {
  struct Case {
    const char* name;
    bool other_before, callee_writes, other_during;
    int code;
  } cases[] = {
      {"OtherBeforeTheCall", true, false, false, files::CHANGED_ELSEWHERE},
      {"CalleeWritesTwice", false, true, false, files::NO_ERROR},
      {"OtherBeforeTheCalleeWrites", true, true, false, files::CHANGED_ELSEWHERE},
      {"OtherAfterTheCalleeWrites", false, true, true, files::CHANGED_ELSEWHERE},
  };
  data::CountryFile& cou = a->p.COU;
  auto other_changes = [&](const char* continent) {
    b->p.COU.ID = 1;
    b->p.COU.read(b->p.COU.ID_KY);
    b->p.COU.CONTINENT = continent;
    b->p.COU.put();
    ASSERT_EQ(b->p.COU.error_code(), 0) << b->p.COU.error_text();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cou.ID = 1;
    cou.read(cou.ID_KY);  // seed_reference's Norway
    ASSERT_EQ(cou.error_code(), 0) << cou.error_text();
    if (c.other_before) other_changes("Europe");
    {
      data::KeptRecord<data::CountryFile, data::CountryRecord> kept(cou);
      cou.set_position(cou.COUNTRY_KY);
      cou.next();  // the callee's table reads it anew
      for (int i = 0; c.callee_writes && i < 2; ++i) {
        cou.ITU_ZONE = std::to_string(18 + i);
        cou.put();
        ASSERT_EQ(cou.error_code(), 0) << cou.error_text();
      }
      if (c.other_during) other_changes("EU");
    }
    cou.WAZ_ZONE = "14";
    cou.put();
    EXPECT_EQ(cou.error_code(), c.code) << cou.error_text();
  }
}

// Both positions read the same highest number: the later add takes the next free one; none is
// tried beyond the highest allowed.
TEST_F(SharedLogTest, ANumberTakenMeanwhileGoesToTheNextFree) {
  ASSERT_EQ(data::highest_qso(a->p.LOG), 0);
  b->add_contact(1, "SM5XYZ");
  a->p.LOG.clear();
  a->p.LOG.QSO_ID = 1;
  a->p.LOG.CALLSIGN = "LA1ABC";
  a->p.LOG.read(0);
  EXPECT_TRUE(data::add_contact(a->p.LOG, 9999999)) << a->p.LOG.error_text();
  EXPECT_EQ(a->p.LOG.QSO_ID, 2);
  EXPECT_EQ(text::clip(a->p.LOG.CALLSIGN), "LA1ABC");
  ASSERT_TRUE(b->read_contact(2));
  EXPECT_EQ(text::clip(b->p.LOG.CALLSIGN), "LA1ABC");

  a->p.LOG.clear();
  a->p.LOG.QSO_ID = 2;
  a->p.LOG.read(0);
  EXPECT_FALSE(data::add_contact(a->p.LOG, 2));
  EXPECT_EQ(a->p.LOG.error_code(), files::DUPLICATE_KEY);
  EXPECT_EQ(a->p.LOG.count(), 2);
}

// Two positions adding contacts as fast as they can, each numbering its next contact from the
// highest it reads: every contact is saved, under a number of its own.
TEST_F(SharedLogTest, PositionsAddingAtOnceEachSaveUnderAFreeNumber) {
  constexpr int kEach = 40;
  std::atomic<int> failed{0};
  auto adding = [&](data::LogFile& log, const char* callsign) {
    for (int i = 0; i < kEach; ++i) {
      int32_t highest = data::highest_qso(log);
      log.clear();
      log.QSO_ID = highest + 1;
      log.CALLSIGN = callsign;
      log.read(0);
      if (!data::add_contact(log, 9999999)) ++failed;
    }
  };
  std::thread other(adding, std::ref(b->p.LOG), "SM5XYZ");
  adding(a->p.LOG, "LA1ABC");
  other.join();
  EXPECT_EQ(failed.load(), 0);
  std::set<int32_t> numbers;
  data::LogFile& log = a->p.LOG;
  log.set_position(log.QSOID_KY);
  for (log.next(); log.error_code() == 0; log.next()) numbers.insert(log.QSO_ID);
  EXPECT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(*numbers.rbegin(), 2 * kEach);
}

// An input that lets the other position add a contact once the import has begun, after the
// first part of the file.
class InputWithPause : public exchange::Input {
 public:
  InputWithPause(std::string first, std::string second, std::function<void()> pause)
      : parts_{std::move(first), std::move(second)}, pause_(std::move(pause)) {}
  size_t read(char* to, size_t size) override {
    if (part_ == 1 && pause_) std::exchange(pause_, nullptr)();
    if (part_ >= 2) return 0;
    size_t n = std::min(size, parts_[part_].size() - at_);
    std::copy_n(parts_[part_].data() + at_, n, to);
    if ((at_ += n) == parts_[part_].size()) ++part_, at_ = 0;
    return n;
  }

 private:
  std::string parts_[2];
  std::function<void()> pause_;
  size_t part_ = 0, at_ = 0;
};

// The import into a log that was empty when it began still finds the contact the other position
// logged meanwhile: it is skipped as a duplicate, not imported twice.
TEST_F(SharedLogTest, ImportFindsAContactAnotherPositionAddedWhileItRuns) {
  InputWithPause input("<EOH><CALL:6>SM5XYZ<QSO_DATE:8>20240601<TIME_ON:4>0900<EOR>",
                       "<CALL:6>LA1ABC<QSO_DATE:8>20240601<TIME_ON:4>1000<EOR>",
                       [&] { b->add_contact(100, "LA1ABC", 0, text::time_value(10, 0)); });
  exchange::ImportResult r = exchange::import_adif(a->p, input);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.summary.imported, 1u);
  EXPECT_EQ(r.summary.duplicates, 1u);
  EXPECT_EQ(a->p.LOG.count(), 2);
}

// The pack (the reindex) is refused while another position is connected, and says so on the
// maintenance screen; once the other has gone it runs.
TEST_F(SharedLogTest, PackRunsOnlyWhileNoOtherPositionIsConnected) {
  a->add_contact(1, "LA1ABC");
  a->add_contact(2, "SM5XYZ");
  ASSERT_TRUE(a->read_contact(1));
  a->p.LOG.remove();
  a->p.LOG.pack();
  EXPECT_EQ(a->p.LOG.error_code(), files::OTHERS_CONNECTED);
  EXPECT_EQ(a->p.LOG.error_text(), "OTHER POSITIONS CONNECTED");
  a->p.LOG.read(2);
  EXPECT_EQ(a->p.LOG.error_code(), 0) << "not renumbered";

  b->close();
  // The server ends a closed connection's process a moment later.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (a->p.LOG.pack(); a->p.LOG.error_code() == files::OTHERS_CONNECTED && std::chrono::steady_clock::now() < deadline;
       a->p.LOG.pack())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(a->p.LOG.error_code(), 0) << a->p.LOG.error_text();
  a->p.LOG.read(1);
  EXPECT_EQ(a->p.LOG.QSO_ID, 2);
}

}  // namespace
}  // namespace talvex::testing
