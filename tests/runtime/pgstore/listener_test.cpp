// What a position hears of the others' writes: the trigger every shared table gets, the
// session's listener, its own writes left out, a batch heard at its commit, a lost listener.
#include <poll.h>

#include <chrono>
#include <functional>

#include "data/program.h"
#include "runtime/files/changes.h"
#include "runtime/pgstore/server.h"
#include "tests/runtime/pgstore/fixture.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_station.h"

namespace talvex::pgstore {
namespace {

using Clock = std::chrono::steady_clock;
using Names = std::set<std::string>;

class Listening : public ::testing::Test {
 protected:
  void SetUp() override {
    TALVEX_PG_CLUSTER(cluster);
    conninfo = cluster->fresh_database();
    create_on_server(a, conninfo);
    if (HasFatalFailure()) return;
    use_server(b.FILES, conninfo);
    for (files::RecordFile* f : {static_cast<files::RecordFile*>(&b.LOG), static_cast<files::RecordFile*>(&b.COU)}) {
      f->open();
      ASSERT_EQ(f->error_code(), 0) << f->error_text();
    }
    ASSERT_NE(a.FILES.changes(), nullptr);
    heard();  // whatever setting up told
  }

  files::Changes& changes() { return *a.FILES.changes(); }

  // What A hears until it has heard `until` (waiting on the listener's descriptor, without a
  // fixed pause), or 5 seconds have passed.
  Names heard(const std::string& until = "") {
    Names all = changes().drain();
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (!until.empty() && !all.count(until) && Clock::now() < deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd fd{changes().fd(), POLLIN, 0};
      // No descriptor while the listener connects again: it is asked again shortly.
      poll(&fd, fd.fd >= 0 ? 1 : 0, static_cast<int>(fd.fd >= 0 ? left : std::min<long>(left, 20)));
      all.merge(changes().drain());
    }
    return all;
  }

  // Something B writes that A is sure to hear after whatever came before it: COUNTRY.
  void country(int16_t id) {
    b.COU.clear();
    b.COU.ID = id;
    b.COU.COUNTRY = "Norway " + std::to_string(id);
    b.COU.add();
    ASSERT_EQ(b.COU.error_code(), 0) << b.COU.error_text();
  }

  void add_qso(data::DataFiles& at, int32_t id) {
    at.LOG.clear();
    at.LOG.QSO_ID = id;
    at.LOG.CALLSIGN = "LA" + std::to_string(id);
    at.LOG.add();
    ASSERT_EQ(at.LOG.error_code(), 0) << at.LOG.error_text();
  }

  std::string exec(const std::string& sql) { return talvex::testing::PgCluster::exec(conninfo, sql); }

  talvex::testing::TempStation station_a, station_b;
  data::DataFiles a{station_a.root()}, b{station_b.root()};
  std::string conninfo;
};

// An insert, an update and a delete at B each reach A's descriptor and name the file, and move
// A's count of the file's changes, which what A keeps of the file (the country names of a table)
// is kept by.
TEST_F(Listening, EveryWriteElsewhereIsHeard) {
  add_qso(b, 1);
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"insert", [&] { add_qso(b, 2); }},
      {"update", [&] {
         b.LOG.read(1);
         b.LOG.CALLSIGN = "LA9";
         b.LOG.put();
       }},
      {"delete", [&] {
         b.LOG.read(1);
         b.LOG.remove();
       }},
  };
  heard("LOGBOOK");
  for (const auto& [what, write] : writes) {
    SCOPED_TRACE(what);
    uint64_t before = changes().generation("LOGBOOK"), kept_by = a.LOG.changes();
    write();
    ASSERT_EQ(b.LOG.error_code(), 0) << b.LOG.error_text();
    EXPECT_EQ(heard("LOGBOOK"), Names{"LOGBOOK"});
    EXPECT_EQ(changes().generation("LOGBOOK"), before + 1);
    EXPECT_NE(a.LOG.changes(), kept_by);
    EXPECT_EQ(changes().generation("COUNTRY"), 0u);
  }
}

// A batch is heard once, at its commit: a write made after it started, and committed, comes
// through first. A's own writes are not heard: its screens have shown them.
TEST_F(Listening, ABatchAtItsCommitOwnWritesNever) {
  b.LOG.begin();
  add_qso(b, 1);
  add_qso(b, 2);
  country(1);
  EXPECT_EQ(heard("COUNTRY"), Names{"COUNTRY"}) << "nothing of the open batch";
  b.LOG.commit();
  ASSERT_EQ(b.LOG.error_code(), 0);
  EXPECT_EQ(heard("LOGBOOK"), Names{"LOGBOOK"});

  add_qso(a, 3);
  country(2);
  EXPECT_EQ(heard("COUNTRY"), Names{"COUNTRY"}) << "A's own contact";
}

// The listener's connection cut: it connects again by itself as it is drained, then names every
// shared file once (what was written meanwhile is not known), and hears again.
TEST_F(Listening, ALostListenerConnectsAgainAndNamesEveryFile) {
  ASSERT_EQ(exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                 "AND query LIKE 'LISTEN%'"),
            "");
  Names all = heard("MYCALL");
  EXPECT_EQ(all, Names(shared_files().begin(), shared_files().end()));
  add_qso(b, 1);
  EXPECT_EQ(heard("LOGBOOK"), Names{"LOGBOOK"});
}

// A table without its trigger (made before, or the trigger dropped) needs its keys rebuilt, as a
// missing index does; the rebuild makes it again and the writes are heard again.
TEST_F(Listening, AMissingTriggerIsMadeAgainByTheRebuild) {
  b.LOG.close();
  ASSERT_EQ(exec("DROP TRIGGER \"LOGBOOK_NOTIFY\" ON \"LOGBOOK\""), "");
  b.LOG.open();
  EXPECT_EQ(b.LOG.error_code(), files::KEYS_MUST_BE_REBUILT);
  // A rebuild runs only while no other position is connected: A leaves meanwhile (the server
  // ends a closed connection's process a moment later).
  for (files::RecordFile* f : a.files_in_opening_order()) f->close();
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  for (b.LOG.rebuild_keys(); b.LOG.error_code() == files::OTHERS_CONNECTED && Clock::now() < deadline;
       b.LOG.rebuild_keys())
    poll(nullptr, 0, 20);
  ASSERT_EQ(b.LOG.error_code(), 0) << b.LOG.error_text();
  b.LOG.close();
  b.LOG.open();
  ASSERT_EQ(b.LOG.error_code(), 0) << b.LOG.error_text();
  a.LOG.open();
  ASSERT_EQ(a.LOG.error_code(), 0) << a.LOG.error_text();
  heard();
  add_qso(b, 1);
  EXPECT_EQ(heard("LOGBOOK"), Names{"LOGBOOK"});
}

// Without a server the session hears nothing, and has no descriptor to wait on.
TEST(ListeningLocally, NoServerNoChanges) {
  talvex::testing::TempStation station;
  data::DataFiles files{station.root()};
  EXPECT_EQ(files.FILES.changes(), nullptr);
  use_server(files.FILES, "host=127.0.0.1 port=1");
  EXPECT_NE(files.FILES.changes(), nullptr);
  use_server(files.FILES, "");
  EXPECT_EQ(files.FILES.changes(), nullptr);
}

}  // namespace
}  // namespace talvex::pgstore
