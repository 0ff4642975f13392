// A position's saves across a server that goes away: a primary with a synchronous standby killed
// and the standby promoted, the position following through its host list; a lone server
// killed while a save waits in it, then started again; and one killed and started again between
// two operations.
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/program.h"
#include "runtime/pgstore/server.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_station.h"

namespace talvex::pgstore {
namespace {

using talvex::testing::PgCluster;

// A position logging to the server that conninfo names: its own DataFiles, the logbook open.
struct Position {
  talvex::testing::TempStation station;
  data::DataFiles files{station.root()};

  explicit Position(const std::string& conninfo, bool create) {
    use_server(files.FILES, conninfo);
    if (create) files.LOG.create();
    else files.LOG.open();
  }
  // Saves contact id; the error code of the save.
  int save(int32_t id) {
    files.LOG.clear();
    files.LOG.QSO_ID = id;
    files.LOG.CALLSIGN = "LA" + std::to_string(id) + "TV";
    files.LOG.add();
    return files.LOG.error_code();
  }
};

// The QSO numbers of the logbook on a server, in order.
std::vector<int32_t> saved_on(const std::string& conninfo) {
  std::vector<int32_t> out;
  PGconn* c = PQconnectdb(conninfo.c_str());
  PGresult* r = PQexec(c, "SELECT \"QSO_ID\" FROM \"LOGBOOK\" ORDER BY \"QSO_ID\"");
  if (PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int i = 0; i < PQntuples(r); ++i) out.push_back(std::stoi(PQgetvalue(r, i, 0)));
  PQclear(r);
  PQfinish(c);
  return out;
}

// The primary killed, the standby promoted: the position's next save may fail once, as the
// connection it had is gone; then it saves on the new primary, which holds every contact whose
// save succeeded (a commit returns only once the standby has it).
TEST(Failover, ThePositionGoesOnOnThePromotedStandby) {
  std::unique_ptr<PgCluster> primary = PgCluster::own({.synchronous_commit = true});
  if (!primary) GTEST_SKIP() << PgCluster::why();
  std::unique_ptr<PgCluster> standby = primary->standby();
  std::string db = primary->fresh_database();
  std::string dbname = db.substr(db.rfind('=') + 1);
  Position position("host=127.0.0.1,127.0.0.1 port=" + std::to_string(primary->port()) + "," +
                        std::to_string(standby->port()) + " user=talvex dbname=" + dbname +
                        " target_session_attrs=read-write connect_timeout=5",
                    true);
  ASSERT_EQ(position.files.LOG.error_code(), 0) << position.files.LOG.error_text();

  std::vector<int32_t> saved;
  int32_t id = 1;
  for (; id <= 20; ++id) {
    ASSERT_EQ(position.save(id), 0) << position.files.LOG.error_text();
    saved.push_back(id);
  }
  primary->crash();
  standby->promote();

  int failures = 0;
  for (; id <= 40; ++id) {
    int code = position.save(id);
    if (code == 0) {
      saved.push_back(id);
      continue;
    }
    EXPECT_EQ(code, files::SERVER_NOT_REACHABLE) << position.files.LOG.error_text();
    ASSERT_EQ(++failures, 1) << "contact " << id << ": the position did not reconnect by itself";
  }
  EXPECT_EQ(saved_on(standby->conninfo(dbname)), saved);
  position.files.LOG.read(position.files.LOG.record_number());
  EXPECT_EQ(position.files.LOG.error_code(), 0) << "reads go on too";
}

// The server killed while a save waits in it (for a lock another session holds): the save
// reports SERVER NOT REACHABLE and nothing of it is there; once the server is back, the next
// save connects again by itself.
TEST(Failover, TheServerKilledDuringASave) {
  std::unique_ptr<PgCluster> server = PgCluster::own({.synchronous_commit = true});
  if (!server) GTEST_SKIP() << PgCluster::why();
  std::string conninfo = server->fresh_database();
  Position position(conninfo, true);
  ASSERT_EQ(position.save(1), 0) << position.files.LOG.error_text();

  PGconn* holder = PQconnectdb(conninfo.c_str());
  PQclear(PQexec(holder, "BEGIN"));
  PGresult* locked = PQexec(holder, "LOCK TABLE \"LOGBOOK\" IN EXCLUSIVE MODE");
  ASSERT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQerrorMessage(holder);
  PQclear(locked);
  std::atomic<int> code{-1};
  std::thread saving([&] { code = position.save(2); });
  auto waiting = [&] {
    return PgCluster::value(conninfo, "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                      "AND datname = current_database()") == "1";
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (code == -1 && !waiting() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(code, -1) << "the save did not wait for the lock";
  server->crash();
  saving.join();
  PQfinish(holder);
  EXPECT_EQ(code, files::SERVER_NOT_REACHABLE) << position.files.LOG.error_text();

  server->restart();
  EXPECT_EQ(saved_on(conninfo), std::vector<int32_t>{1}) << "nothing of the save half-written";
  EXPECT_EQ(position.save(2), 0) << position.files.LOG.error_text();
  EXPECT_EQ(saved_on(conninfo), (std::vector<int32_t>{1, 2}));
}

// The server killed and started again while the position does nothing: its next operation, a
// read or a save, finds the closed connection before it sends and goes to the server that is back.
TEST(Failover, AServerStartedAgainIsUsedAtTheNextOperation) {
  std::unique_ptr<PgCluster> server = PgCluster::own({.synchronous_commit = true});
  if (!server) GTEST_SKIP() << PgCluster::why();
  std::string conninfo = server->fresh_database();
  Position position(conninfo, true);
  ASSERT_EQ(position.save(1), 0) << position.files.LOG.error_text();
  for (int round = 0; round < 2; ++round) {
    server->crash();
    server->restart();
    if (round == 0) {
      position.files.LOG.read(1);
      EXPECT_EQ(position.files.LOG.error_code(), 0) << position.files.LOG.error_text();
    } else {
      EXPECT_EQ(position.save(2), 0) << position.files.LOG.error_text();
    }
  }
  EXPECT_EQ(saved_on(conninfo), (std::vector<int32_t>{1, 2}));
}

}  // namespace
}  // namespace talvex::pgstore
