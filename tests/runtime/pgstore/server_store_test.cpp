// The shared files on the test cluster: where each file lives, and the store's own schema.
#include <libpq-fe.h>

#include <filesystem>

#include "data/program.h"
#include "runtime/pgstore/server.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_station.h"

namespace talvex::pgstore {
namespace {

class ServerStore : public ::testing::Test {
 protected:
  void SetUp() override {
    TALVEX_PG_CLUSTER(cluster);
    conninfo = cluster->fresh_database();
    use_server(files.FILES, conninfo);
    for (files::RecordFile* f : files.files_in_opening_order()) {
      f->create();
      ASSERT_EQ(f->error_code(), 0) << f->definition().name << ": " << f->error_text();
    }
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
  EXPECT_EQ(value("SELECT obj_description('\"LOGBOOK\"'::regclass, 'pg_class')"), "TALVEX KEYS 3");
  EXPECT_EQ(value("SELECT count(*) FROM pg_indexes WHERE tablename = 'LOGBOOK' AND indexname <> 'LOGBOOK_pkey'"), "5");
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
