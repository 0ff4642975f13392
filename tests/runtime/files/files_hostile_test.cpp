// Data files changed by someone else to attack the program: names that carry SQL, triggers,
// views and constraints added to the table, and damage that rebuilt keys cannot mend.
#include <fstream>

#include "tests/support/files_fixture.h"

namespace talvex::files::testing {
namespace {

class Hostile : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    for (int i = 1; i <= 40; ++i) add_qso(i, "CALL" + std::to_string(i), i, std::string(900, 'm'));
    files.LOG.close();
  }
  std::filesystem::path logbook() { return station.file("LOGBOOK"); }
  std::string count() { return RawDb(logbook()).value("SELECT count(*) FROM LOGBOOK"); }
};

// An extra index makes the keys be rebuilt, which drops it by the name read from the file. The
// name is one identifier, whatever quotes and statements it holds.
TEST_F(Hostile, AnIndexNameNeverRunsAsSql) {
  std::filesystem::path stolen = station.root() / "stolen.db";
  const std::string payloads[] = {
      "x\"; DELETE FROM LOGBOOK WHERE QSO_ID > 10; --",
      "x\"; RELEASE whole_file; ATTACH '" + station.file("COUNTRY").string() + "' AS c; DELETE FROM c.COUNTRY; --",
      "x\"; VACUUM INTO '" + stolen.string() + "'; --",
      "x\"\"; DELETE FROM LOGBOOK; --",
  };
  for (const std::string& name : payloads) {
    SCOPED_TRACE(name);
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? "\"\"" : std::string(1, c);
    ASSERT_EQ(RawDb(logbook()).exec("CREATE INDEX " + quoted + "\" ON LOGBOOK (MODE)"), "");
    auto& log = files.LOG;
    log.open();
    ASSERT_EQ(log.error_code(), KEYS_MUST_BE_REBUILT) << log.error_text();
    log.rebuild_keys();
    EXPECT_EQ(log.error_code(), 0) << log.error_text();
    log.close();
    EXPECT_EQ(count(), "40");
    EXPECT_EQ(RawDb(logbook()).value("SELECT count(*) FROM sqlite_schema WHERE name GLOB 'x*'"), "0");
    EXPECT_FALSE(std::filesystem::exists(stolen));
    files.COU.open();
    EXPECT_EQ(files.COU.error_code(), 0) << files.COU.error_text();
    files.COU.close();
  }
}

// The table recreated as the program made it, with one change to its definition.
std::string recreated(RawDb& db, const std::string& from, const std::string& to) {
  std::string sql = db.value("SELECT sql FROM sqlite_schema WHERE name = 'LOGBOOK'");
  size_t at = sql.find(from);
  if (at == std::string::npos) return "definition without " + from;
  sql.replace(at, from.size(), to);
  return db.exec("ALTER TABLE LOGBOOK RENAME TO OLD; " + sql + "; INSERT INTO LOGBOOK SELECT * FROM OLD; DROP TABLE OLD");
}

// Anything in the schema that acts on the records behind the program's back refuses the file,
// which stays as it is, instead of running (a trigger deleting as contacts come in) or showing
// as another fault (a CHECK as CREATES DUPLICATE KEY).
TEST_F(Hostile, TriggersViewsAndConstraintsNotOursRefuseTheFile) {
  const char* trigger = "CREATE TRIGGER t AFTER INSERT ON LOGBOOK BEGIN DELETE FROM LOGBOOK WHERE QSO_ID < 20; END";
  const std::pair<const char*, std::function<std::string(RawDb&)>> cases[] = {
      {"a trigger on the table", [&](RawDb& db) { return db.exec(trigger); }},
      {"a trigger on another table",
       [](RawDb& db) {
         return db.exec("CREATE TABLE notes (n); CREATE TRIGGER t AFTER INSERT ON notes BEGIN SELECT 1; END");
       }},
      {"a view", [](RawDb& db) { return db.exec("CREATE VIEW v AS SELECT * FROM LOGBOOK"); }},
      {"a CHECK constraint",
       [](RawDb& db) {
         return recreated(db, "\"CALLSIGN\" TEXT NOT NULL", "\"CALLSIGN\" TEXT NOT NULL CHECK (\"CALLSIGN\" <> 'EVIL')");
       }},
      {"another default", [](RawDb& db) { return recreated(db, "\"MODE\" TEXT NOT NULL DEFAULT ''", "\"MODE\" TEXT NOT NULL DEFAULT 'AM'"); }},
      {"a column added", [](RawDb& db) { return db.exec("ALTER TABLE LOGBOOK ADD COLUMN x INTEGER CHECK (x > 0)"); }},
  };
  std::string whole;
  {
    std::ifstream in(logbook(), std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    { std::ofstream(logbook(), std::ios::binary | std::ios::trunc) << whole; }
    std::string schema;
    {
      RawDb db(logbook());
      ASSERT_EQ(change(db), "");
      schema = db.rows("SELECT type, name, sql FROM sqlite_schema ORDER BY name").back();
    }
    auto& log = files.LOG;
    log.open();
    EXPECT_EQ(log.error_code(), FOREIGN_SCHEMA);
    EXPECT_EQ(log.error_text(), "FILE ALTERED BY ANOTHER PROGRAM");
    EXPECT_FALSE(log.is_open());
    log.rebuild_keys();
    EXPECT_EQ(log.error_code(), FOREIGN_SCHEMA);
    EXPECT_EQ(count(), "40");
    EXPECT_EQ(RawDb(logbook()).rows("SELECT type, name, sql FROM sqlite_schema ORDER BY name").back(), schema);
  }
}

// The first page of a b-tree (its root, the whole of a small index) overwritten with garbage.
void damage_root(const std::filesystem::path& file, const std::string& name) {
  int page = std::stoi(RawDb(file).value("SELECT rootpage FROM sqlite_schema WHERE name = '" + name + "'"));
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(page - 1) * 4096);
  f << std::string(4096, '\xA5');
}

// Damage found while reading: in the records, the file is damaged from the first report on;
// in a key alone, the keys are to be rebuilt, and the next open says so too, so that start-up
// rebuilds them.
TEST_F(Hostile, DamageFoundByAReadIsToldByWhereItLies) {
  auto& log = files.LOG;
  for (bool pack : {false, true}) {
    SCOPED_TRACE(pack ? "a key, then a pack" : "a key, then a rebuild");
    damage_root(logbook(), "CALLSIGN_KY");
    log.open();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    log.set_position(log.CALLSIGN_KY);
    log.next();
    EXPECT_EQ(log.error_code(), KEYS_MUST_BE_REBUILT) << log.error_text();
    log.close();
    log.open();
    EXPECT_EQ(log.error_code(), KEYS_MUST_BE_REBUILT) << log.error_text();
    pack ? log.pack() : log.rebuild_keys();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    log.set_position(log.CALLSIGN_KY);
    int n = 0;
    for (log.next(); log.error_code() == 0; log.next()) ++n;
    EXPECT_EQ(n, 40);
    log.close();
    EXPECT_EQ(RawDb(logbook()).value("PRAGMA integrity_check"), "ok");
  }
  {
    SCOPED_TRACE("the records");
    damage_root(logbook(), "LOGBOOK");
    log.open();
    ASSERT_EQ(log.error_code(), 0) << "open reads only the schema";
    log.set_position(log.QSOID_KY);
    for (log.next(); log.error_code() == 0; log.next()) {
    }
    EXPECT_EQ(log.error_code(), FILE_DAMAGED) << log.error_text();
  }
}

// Keys of an older key order, in which É and é were two values: the rebuild of a unique key that
// now finds them one names the key and the records, and leaves the file as it was.
TEST_F(FilesTest, ARebuildThatFindsTwoEntriesNowEqualNamesThemAndChangesNothing) {
  auto& myc = files.MYC;
  myc.close();
  std::vector<std::string> before;
  {
    RawDb db(station.file("MYCALL"));
    ASSERT_EQ(db.exec("DROP INDEX CALLSIGN_KY; INSERT INTO MYCALL (CALLSIGN) VALUES ('LA1É'), ('LA2X'), ('la1é'); "
                      "CREATE UNIQUE INDEX CALLSIGN_KY ON MYCALL (CALLSIGN COLLATE BINARY); PRAGMA user_version = 2"),
              "");
    before = db.rows("SELECT * FROM sqlite_schema");
  }
  myc.open();
  ASSERT_EQ(myc.error_code(), KEYS_MUST_BE_REBUILT) << myc.error_text();
  myc.rebuild_keys();
  EXPECT_EQ(myc.error_code(), DUPLICATE_KEY);
  EXPECT_EQ(myc.error_text(), "CREATES DUPLICATE KEY: CALLSIGN_KY OF RECORDS 1 AND 3");
  myc.close();
  RawDb db(station.file("MYCALL"));
  EXPECT_EQ(db.rows("SELECT * FROM sqlite_schema"), before);
  EXPECT_EQ(db.value("PRAGMA user_version"), "2");
  EXPECT_EQ(db.value("SELECT count(*) FROM MYCALL"), "3");
}

}  // namespace
}  // namespace talvex::files::testing
