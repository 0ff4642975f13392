// The shared files on the test cluster: where each file lives, and the store's own schema.
#include <libpq-fe.h>

#include <filesystem>
#include <functional>

#include "data/program.h"
#include "runtime/pgstore/connection.h"
#include "runtime/pgstore/server.h"
#include "tests/runtime/pgstore/fixture.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_station.h"

namespace talvex::pgstore {
namespace {

class ServerStore : public ::testing::Test {
 protected:
  void SetUp() override {
    TALVEX_PG_CLUSTER(cluster);
    conninfo = cluster->fresh_database();
    create_on_server(files, conninfo);
    if (HasFatalFailure()) return;
  }

  // The first column of the first row of a query on the test database.
  std::string value(const std::string& sql) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(c);
    return out;
  }

  // Runs a statement on the test database; "" on success.
  std::string exec(const std::string& sql) { return talvex::testing::PgCluster::exec(conninfo, sql); }

  void add_qso(int32_t id, const char* call, int32_t date) {
    auto& log = files.LOG;
    log.clear();
    log.QSO_ID = id;
    log.CALLSIGN = call;
    log.DATE = date;
    log.add();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
  }

  talvex::testing::TempStation station;
  data::DataFiles files{station.root()};
  std::string conninfo;
};

TEST_F(ServerStore, SharedFilesLiveOnTheServerSettingsStayLocal) {
  for (files::RecordFile* f : files.files_in_opening_order()) {
    const std::string& name = f->definition().name;
    SCOPED_TRACE(name);
    bool shared = is_shared_file(name);
    EXPECT_EQ(std::filesystem::exists(station.file(name)), !shared);
    EXPECT_EQ(value("SELECT to_regclass('\"" + name + "\"') IS NOT NULL"), shared ? "t" : "f");
  }
}

TEST_F(ServerStore, RecordsAsTheLocalStoreHoldsThem) {
  auto& log = files.LOG;
  log.clear();
  log.QSO_ID = 1;
  log.CALLSIGN = "la1é";
  log.FREQUENCY = 27555;
  log.MEMO = "first line";
  log.add();
  ASSERT_EQ(log.error_code(), 0) << log.error_text();
  EXPECT_EQ(value("SELECT \"CALLSIGN\" || '|' || \"FREQUENCY\" || '|' || \"MEMO\" || '|' || \"MODE\" FROM \"LOGBOOK\""),
            "la1é|27555|first line|");
  EXPECT_EQ(value("SELECT obj_description('\"LOGBOOK\"'::regclass, 'pg_class')"), "TALVEX KEYS " + std::to_string(files::STORAGE_VERSION));
  EXPECT_EQ(value("SELECT count(*) FROM pg_indexes WHERE tablename = 'LOGBOOK' AND indexname <> 'LOGBOOK_pkey'"), "5");
}

// A unique key that two records share once it is computed again: the rebuild names the key and
// the records and changes nothing.
TEST_F(ServerStore, ARebuildThatWouldRepeatAUniqueKeyNamesTheRecords) {
  add_qso(1, "A", 10);
  add_qso(2, "B", 20);
  auto& log = files.LOG;
  log.close();
  ASSERT_EQ(exec("DROP INDEX \"LOGBOOK_QSOID_KY\""), "");
  ASSERT_EQ(exec("UPDATE \"LOGBOOK\" SET \"QSO_ID\" = 1"), "");
  log.open();
  EXPECT_EQ(log.error_code(), files::KEYS_MUST_BE_REBUILT);
  log.rebuild_keys();
  EXPECT_EQ(log.error_code(), files::DUPLICATE_KEY);
  EXPECT_EQ(log.error_text(), "CREATES DUPLICATE KEY: QSOID_KY OF RECORDS 1 AND 2");
  EXPECT_EQ(value("SELECT count(*) FROM pg_indexes WHERE tablename = 'LOGBOOK'"), "5") << "nothing changed";
}

// The row version a write is checked against: a table without it (made by an earlier build) is
// KEYS MUST BE REBUILT and the rebuild adds it, the records kept; one of another type is not ours.
TEST_F(ServerStore, TheRowVersionColumn) {
  add_qso(1, "A", 10);
  auto& log = files.LOG;
  log.close();
  ASSERT_EQ(exec("ALTER TABLE \"LOGBOOK\" DROP COLUMN \"ROW_VERSION\""), "");
  log.open();
  EXPECT_EQ(log.error_code(), files::KEYS_MUST_BE_REBUILT);
  log.rebuild_keys();
  ASSERT_EQ(log.error_code(), 0) << log.error_text();
  log.read(1);
  log.CALLSIGN = "B";
  log.put();
  EXPECT_EQ(log.error_code(), 0) << log.error_text();
  EXPECT_EQ(value("SELECT \"CALLSIGN\" || ' ' || \"ROW_VERSION\" FROM \"LOGBOOK\""), "B 2");
  log.close();
  ASSERT_EQ(exec("ALTER TABLE \"LOGBOOK\" ALTER COLUMN \"ROW_VERSION\" TYPE integer"), "");
  log.open();
  EXPECT_EQ(log.error_code(), files::NOT_A_DATA_FILE);
}

// What reads cost in round trips: a walk one per page of rows, a keystroke of a table (a look
// ahead and the next row) at most two, a read by key or number one.
TEST_F(ServerStore, RoundTripsOfReads) {
  auto& log = files.LOG;
  log.begin();
  for (int32_t i = 1; i <= 100; ++i) add_qso(i, "C", i % 9);
  log.commit();
  auto cost = [](const std::function<void()>& work) {
    uint64_t before = round_trips();
    work();
    return round_trips() - before;
  };
  auto walk_all = [&] {
    log.set_position(log.DATE_KY);
    for (log.next(); log.error_code() == 0; log.next()) {
    }
  };
  walk_all();  // prepares the statements, once per connection
  EXPECT_EQ(cost(walk_all), 4u) << "100 rows: 16, then pages of 32";
  log.set_position(log.DATE_KY);
  log.next();
  for (int key = 0; key < 3; ++key) {
    EXPECT_EQ(cost([&] {
                log.at_end();
                log.next();
              }),
              0u)
        << "rows the walk fetched already";
  }
  // A table's keystrokes: from the entry its page ends on, past it and the rows the keystroke
  // shows (one for a step, a page of 11, a page longer than a walk's first fetch), told
  // beforehand; then at_end past them.
  struct Keystroke {
    const char* what;
    int rows;
    bool forward;
  };
  for (const Keystroke& k : {Keystroke{"Down", 1, true}, Keystroke{"Up", 1, false}, Keystroke{"PgDn", 11, true},
                             Keystroke{"PgUp", 11, false}, Keystroke{"a page of 20 down", 20, true}}) {
    auto keystroke = [&] {
      log.clear();
      log.DATE = 4;
      log.set_position_at(log.DATE_KY, 40);
      log.expect_reads(1 + k.rows);
      log.skip(k.forward ? 1 : -1);
      for (int i = 0; i < k.rows; ++i) k.forward ? log.next() : log.previous();
    };
    keystroke();  // prepares its statement
    EXPECT_EQ(cost(keystroke), 1u) << k.what;
    auto edge = [&] { k.forward ? log.at_end() : log.at_start(); };
    edge();  // prepares its statement
    EXPECT_EQ(cost(edge), 1u) << k.what << ": past the rows fetched";
  }
  log.clear();
  log.QSO_ID = 50;
  log.read(log.QSOID_KY);
  EXPECT_EQ(cost([&] { log.read(log.QSOID_KY); }), 1u);
  log.read(7);
  EXPECT_EQ(cost([&] { log.read(8); }), 1u);
}

// A pack inside a batch that is rolled back: the records keep their numbers, and new ones come
// after the highest, whatever the pack did to the sequence.
TEST_F(ServerStore, NewNumbersAfterAPackRolledBack) {
  for (int32_t i = 1; i <= 4; ++i) add_qso(i, "C", i);
  auto& log = files.LOG;
  log.read(1);
  log.remove();
  log.begin();
  log.pack();
  ASSERT_EQ(log.error_code(), 0) << log.error_text();
  log.rollback();
  add_qso(5, "D", 5);
  EXPECT_EQ(log.record_number(), 5);
  log.pack();
  add_qso(6, "E", 6);
  EXPECT_EQ(log.record_number(), 5) << "after a pack, the next number after the last";
}

// A connection the server ends: the operation reports it; outside a batch the next one connects
// again, inside one the batch is lost and every operation says so until it is rolled back.
TEST_F(ServerStore, ALostConnection) {
  add_qso(1, "A", 10);
  auto& log = files.LOG;
  auto cut = [&] {
    ASSERT_EQ(exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                   "AND pid <> pg_backend_pid() AND query NOT LIKE '%pg_terminate_backend%'"), "");
  };
  cut();
  // Outside a batch a connection the server closed is connected again before the next statement
  // when the close has reached it by then; otherwise that statement fails once, said as 94.
  log.read(1);
  if (log.error_code() != 0) {
    EXPECT_EQ(log.error_code(), files::SERVER_NOT_REACHABLE);
    EXPECT_EQ(log.error_text(), "SERVER NOT REACHABLE");
    log.read(1);
  }
  EXPECT_EQ(log.error_code(), 0) << "connected again";

  log.begin();
  add_qso(2, "B", 20);
  cut();
  log.clear();
  log.QSO_ID = 3;
  log.add();
  EXPECT_EQ(log.error_code(), files::SERVER_NOT_REACHABLE);
  log.read(1);
  EXPECT_EQ(log.error_code(), files::SERVER_NOT_REACHABLE) << "the batch is lost";
  log.commit();
  EXPECT_EQ(log.error_code(), files::SERVER_NOT_REACHABLE);
  log.rollback();
  EXPECT_EQ(log.count(), 1);
  EXPECT_EQ(log.error_code(), 0);
}

// The conninfo is not the password's way out: an unreachable server reads as one code and text.
TEST(ServerStoreErrors, UnreachableServer) {
  talvex::testing::TempStation station;
  data::DataFiles files{station.root()};
  use_server(files.FILES, "host=127.0.0.1 port=1 user=nobody password=secret connect_timeout=2");
  files.LOG.open();
  EXPECT_EQ(files.LOG.error_code(), files::SERVER_NOT_REACHABLE);
  EXPECT_EQ(files.LOG.error_text(), "SERVER NOT REACHABLE");
  files.SYS.create();
  EXPECT_EQ(files.SYS.error_code(), 0) << "the settings stay local";
}

}  // namespace
}  // namespace talvex::pgstore
