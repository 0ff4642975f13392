// The log analysis on a shared log: its counters are those of one state of the logbook while
// another position writes, and two analyses never run into each other.
#include <atomic>
#include <chrono>
#include <thread>

#include "maintenance/procedures.h"
#include "tests/shared_log/fixture.h"

namespace talvex::testing {
namespace {

constexpr int kCountries = 3;

class SharedAnalysis : public SharedLogTest {
 protected:
  void SetUp() override {
    SharedLogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    data::CountryFile& cou = a->p.COU;
    for (int16_t id = 2; id <= kCountries; ++id) {  // 1 is seed_reference's
      cou.clear();
      cou.ID = id;
      cou.COUNTRY = "Country " + std::to_string(id);
      cou.add();
      ASSERT_EQ(cou.error_code(), 0) << cou.error_text();
    }
  }

  // n contacts, country 1 + i % kCountries, added by b in one batch.
  void seed(int n) {
    files::Transaction batch(b->p.LOG);
    for (int i = 1; i <= n; ++i) b->add_contact(i, "LA1ABC", static_cast<int16_t>(1 + i % kCountries));
    ASSERT_TRUE(batch.commit()) << b->p.LOG.error_text();
  }

  // The worked counters of the countries, in ID order, as position at reads them now.
  static std::vector<int32_t> worked(Position& at) {
    std::vector<int32_t> out;
    data::CountryFile& cou = at.p.COU;
    cou.set_position(cou.ID_KY);
    for (cou.next(); cou.error_code() == 0; cou.next()) out.push_back(cou.WORKED_QSOS);
    return out;
  }

  // ANALYZE at a position, a failure the stop dialog would show (or a script that ran out in it)
  // counted.
  static void analyse(Position& at, std::atomic<int>& failures) {
    try {
      ANALYZE(at.p);
    } catch (...) {
      ++failures;
    }
    if (at.showed_a_failure()) ++failures;
  }
};

// While the analysis runs, the other position keeps moving one contact at a time: the first in
// record order removed, one of the same country added, in one batch; so every state of the log
// holds the same number of contacts per country, and counters read from more than one state
// would count some twice.
TEST_F(SharedAnalysis, CountersAreThoseOfOneStateWhileTheOtherPositionWrites) {
  constexpr int kContacts = 3000;
  seed(kContacts);
  std::atomic<bool> stop{false};
  std::atomic<int> moves{0}, failures{0};
  std::thread mover([&] {
    data::LogFile& log = b->p.LOG;
    for (int32_t next_id = kContacts + 1; !stop; ++next_id) {
      files::Transaction batch(log);
      log.set_position();
      log.next();
      int16_t country = log.COU_ID;
      log.remove();
      b->add_contact(next_id, "SM5XYZ", country);
      if (log.error_code() != 0 || !batch.commit()) ++failures;
      ++moves;
    }
  });
  while (moves < 3) std::this_thread::yield();
  int before = moves;
  analyse(*a, failures);
  int during = moves - before;
  stop = true;
  mover.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(during, 0) << "the other position wrote nothing while the analysis ran";
  EXPECT_EQ(worked(*a), std::vector<int32_t>(kCountries, kContacts / kCountries));
  EXPECT_EQ(a->p.MEM.TOTALS.TOT_WORKED_QSOS, kContacts);
}

// An analysis waits while another position's holds the countries, and runs once that ends.
TEST_F(SharedAnalysis, AnAnalysisWaitsForTheOneRunning) {
  seed(30);
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::thread second;
  {
    files::Transaction running(b->p.COU, files::Batch::EXCLUSIVE);
    ASSERT_TRUE(running.begun()) << b->p.COU.error_text();
    b->p.COU.read(1);
    second = std::thread([&] {
      analyse(*a, failures);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "ran while another analysis held the countries";
    EXPECT_TRUE(running.commit());
  }
  second.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(worked(*b), std::vector<int32_t>(kCountries, 10));
}

// Two positions start the analysis at the same moment: both complete without a failure, and the
// counters are the logbook's.
TEST_F(SharedAnalysis, TwoAnalysesAtOnceBothComplete) {
  seed(300);
  std::atomic<int> failures{0};
  std::atomic<int> ready{0};
  auto at_once = [&](Position& at) {
    ++ready;
    while (ready < 2) std::this_thread::yield();
    analyse(at, failures);
  };
  std::thread other(at_once, std::ref(*b));
  at_once(*a);
  other.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(worked(*a), std::vector<int32_t>(kCountries, 100));
  EXPECT_EQ(a->p.MEM.TOTALS.TOT_WORKED_QSOS, 300);
  EXPECT_EQ(b->p.MEM.TOTALS.TOT_WORKED_QSOS, 300);
}

}  // namespace
}  // namespace talvex::testing
