// The roles of docs/shared-log.md on the test cluster: the owner makes the shared log, an
// operator does all that the screens do to the records (open, read, add, change, delete) and no
// more, and the club room's display reads and is refused every write with ACCESS DENIED.
#include <string>

#include "data/program.h"
#include "runtime/pgstore/server.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/temp_station.h"

namespace talvex::pgstore {
namespace {

using talvex::testing::PgCluster;

// The set-up of docs/shared-log.md, "Roles", as the cluster's superuser and then as the owner
// (its database is the test's own).
constexpr const char* kRoles =
    "CREATE ROLE talvex_owner LOGIN PASSWORD 'owner-secret';"
    "CREATE ROLE talvex_operator NOLOGIN;"
    "CREATE ROLE talvex_display LOGIN PASSWORD 'display-secret';"
    "CREATE ROLE pos1 LOGIN PASSWORD 'pos1-secret' IN ROLE talvex_operator;";
constexpr const char* kOwnersDatabase =
    "REVOKE CREATE ON SCHEMA public FROM PUBLIC;"
    "GRANT CONNECT ON DATABASE {db} TO talvex_operator, talvex_display;";
constexpr const char* kGrants =
    "GRANT SELECT, INSERT, UPDATE, DELETE ON \"LOGBOOK\", \"COUNTRY\", \"IOTA\", \"FREQUENC\", \"EQUIPMNT\", "
    "\"MYCALL\" TO talvex_operator;"
    "GRANT USAGE ON SEQUENCE \"LOGBOOK_RECNO_seq\", \"COUNTRY_RECNO_seq\", \"IOTA_RECNO_seq\", "
    "\"FREQUENC_RECNO_seq\", \"EQUIPMNT_RECNO_seq\", \"MYCALL_RECNO_seq\" TO talvex_operator;"
    "GRANT SELECT ON \"LOGBOOK\", \"COUNTRY\", \"IOTA\", \"FREQUENC\", \"EQUIPMNT\", \"MYCALL\" TO talvex_display;";

std::string with_db(std::string sql, const std::string& db) {
  for (size_t at; (at = sql.find("{db}")) != std::string::npos;) sql.replace(at, 4, db);
  return sql;
}

class SharedLogRoles : public ::testing::Test {
 protected:
  void SetUp() override {
    TALVEX_PG_CLUSTER(cluster);
    std::string conninfo = cluster->fresh_database();
    std::string db = conninfo.substr(conninfo.rfind('=') + 1);
    static const std::string roles_made = PgCluster::exec(cluster->conninfo(), kRoles);  // once a cluster
    ASSERT_EQ(roles_made, "");
    ASSERT_EQ(PgCluster::exec(cluster->conninfo(), "ALTER DATABASE " + db + " OWNER TO talvex_owner"), "");
    owner = PgCluster::as_user(conninfo, "talvex_owner");
    operator_ = PgCluster::as_user(conninfo, "pos1");
    display = PgCluster::as_user(conninfo, "talvex_display");
    ASSERT_EQ(PgCluster::exec(owner, with_db(kOwnersDatabase, db)), "");
    // server-init's work: the record files' own create, as the owner.
    data::DataFiles made(station.root());
    use_server(made.FILES, owner);
    for (files::RecordFile* f : made.files_in_opening_order()) {
      f->create();
      ASSERT_EQ(f->error_code(), 0) << f->definition().name << ": " << f->error_text();
    }
    made.LOG.clear();
    made.LOG.QSO_ID = 1;
    made.LOG.CALLSIGN = "SM5ABC";
    made.LOG.add();
    ASSERT_EQ(made.LOG.error_code(), 0) << made.LOG.error_text();
    ASSERT_EQ(PgCluster::exec(owner, kGrants), "");
  }

  // The station's shared files opened as user; every open must succeed.
  void open_as(data::DataFiles& f, const std::string& conninfo) {
    use_server(f.FILES, conninfo);
    for (files::RecordFile* file : f.files_in_opening_order()) {
      if (!is_shared_file(file->definition().name)) continue;
      file->open();
      ASSERT_EQ(file->error_code(), 0) << file->definition().name << ": " << file->error_text();
    }
  }

  // The owner's contact, read by its QSO number.
  static void read_first(data::DataFiles& f) {
    f.LOG.clear();
    f.LOG.QSO_ID = 1;
    f.LOG.read(f.LOG.QSOID_KY);
    ASSERT_EQ(f.LOG.error_code(), 0) << f.LOG.error_text();
    EXPECT_EQ(f.LOG.CALLSIGN, "SM5ABC");
  }

  talvex::testing::TempStation station;
  std::string owner, operator_, display;
};

TEST_F(SharedLogRoles, AnOperatorReadsAddsChangesAndDeletesButChangesNoSchema) {
  data::DataFiles f(station.root());
  open_as(f, operator_);
  ASSERT_NO_FATAL_FAILURE(read_first(f));

  f.LOG.clear();
  f.LOG.QSO_ID = 2;
  f.LOG.CALLSIGN = "OH2XYZ";
  f.LOG.add();
  ASSERT_EQ(f.LOG.error_code(), 0) << f.LOG.error_text();
  f.LOG.OPERATOR = "Kari";
  f.LOG.put();
  ASSERT_EQ(f.LOG.error_code(), 0) << f.LOG.error_text();
  f.COU.begin();  // a batch, as the ADIF import's
  f.COU.clear();
  f.COU.ID = 1;
  f.COU.COUNTRY = "Norway";
  f.COU.add();
  f.COU.commit();
  ASSERT_EQ(f.COU.error_code(), 0) << f.COU.error_text();
  f.LOG.read(1);
  ASSERT_EQ(f.LOG.error_code(), 0) << f.LOG.error_text();
  f.LOG.remove();
  ASSERT_EQ(f.LOG.error_code(), 0) << f.LOG.error_text();
  EXPECT_EQ(f.LOG.count(), 1);

  // The owner's work: the reindex (numbering the sequence anew) and any change of the schema.
  f.LOG.pack();
  EXPECT_EQ(f.LOG.error_code(), files::ACCESS_DENIED) << f.LOG.error_text();
  EXPECT_NE(PgCluster::exec(operator_, "CREATE TABLE \"OTHER\" (a integer)"), "");
  EXPECT_NE(PgCluster::exec(operator_, "ALTER TABLE \"LOGBOOK\" ADD COLUMN x integer"), "");
  EXPECT_NE(PgCluster::exec(operator_, "DROP INDEX \"LOGBOOK_CALLSIGN_KY\""), "");
}

TEST_F(SharedLogRoles, TheDisplayReadsAndIsRefusedEveryWrite) {
  data::DataFiles f(station.root());
  open_as(f, display);
  ASSERT_NO_FATAL_FAILURE(read_first(f));

  struct Write {
    const char* what;
    void (*run)(data::DataFiles&);
  };
  const Write writes[] = {
      {"add", [](data::DataFiles& d) { d.LOG.QSO_ID = 7, d.LOG.add(); }},
      {"put", [](data::DataFiles& d) { d.LOG.read(1), d.LOG.OPERATOR = "Kari", d.LOG.put(); }},
      {"remove", [](data::DataFiles& d) { d.LOG.read(1), d.LOG.remove(); }},
  };
  for (const Write& w : writes) {
    w.run(f);
    EXPECT_EQ(f.LOG.error_code(), files::ACCESS_DENIED) << w.what << ": " << f.LOG.error_text();
    EXPECT_EQ(f.LOG.error_text(), "ACCESS DENIED") << w.what;
  }
  EXPECT_EQ(PgCluster::value(display, "SELECT count(*) FROM \"LOGBOOK\""), "1");
}

}  // namespace
}  // namespace talvex::pgstore
