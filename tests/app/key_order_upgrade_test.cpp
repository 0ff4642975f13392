// A logbook written by the version before the key order ranked characters beyond code page 437:
// its keys were built with every such character as '?' and it says user_version 1. Start-up
// rebuilds them once, every name stays as stored, and the keys then give the new order.
#include <sqlite3.h>

#include "app/shell.h"
#include "runtime/files/schema.h"
#include "runtime/text/cp437.h"
#include "runtime/text/strings.h"
#include "tests/app/fixture.h"
#include "tests/support/files_fixture.h"

namespace talvex::testing {
namespace {

// The key order of that version: code-page-437 codes with a-z as A-Z, any other character '?',
// the shorter value blank-padded.
int older_key_order(void*, int na, const void* a, int nb, const void* b) {
  auto ranks = [](const void* p, int n) {
    return text::upper(text::utf8_to_cp437({static_cast<const char*>(p), static_cast<size_t>(n)}));
  };
  return text::compare_padded(ranks(a, na), ranks(b, nb));
}

// Builds the logbook's keys again as that version did, and marks the file as its.
void write_as_older_version(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_create_collation(db, files::KEY_COLLATION, SQLITE_UTF8, nullptr, older_key_order);
  EXPECT_EQ(sqlite3_exec(db, "REINDEX; PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Operators in record order; along OPERATOR_KY the older order put the two names beyond code
// page 437 first (as '?'), the new one puts them last.
const char* const kOperators[] = {"Łukasz", "Anna", "Ødegård", "zoe", "Åse"};
const std::vector<std::string> kNewOrder = {"Anna", "zoe", "Åse", "Ødegård", "Łukasz"};

class KeyOrderUpgrade : public ShellTest {
 protected:
  std::vector<std::string> along_operator_key() {
    std::vector<std::string> names;
    p.LOG.set_position(p.LOG.OPERATOR_KY);
    for (p.LOG.next(); p.LOG.error_code() == 0; p.LOG.next()) names.emplace_back(text::clip(p.LOG.OPERATOR));
    return names;
  }
  int rebuild_lines() {
    std::string rebuild = text::centre("REBUILDING KEY FILES FOR ./DBDATA/LOGBOOK.DAT", 78);
    int n = 0;
    for (size_t i = 0; i < script.presented.size(); ++i)
      if (shown(script.presented[i], 24, 2, 78) == rebuild &&
          (i == 0 || shown(script.presented[i - 1], 24, 2, 78) != rebuild))
        ++n;
    return n;
  }
  // Start-up rebuilds the logbook once; then it is of this version, sound, and rows reads so.
  void upgraded_once(const std::string& rows, const std::vector<std::string>& want) {
    start_and_leave();
    EXPECT_EQ(rebuild_lines(), 1);
    close_files();
    files::testing::RawDb raw(station.file("LOGBOOK"));
    EXPECT_EQ(raw.value("PRAGMA user_version"), std::to_string(files::STORAGE_VERSION));
    EXPECT_EQ(raw.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.rows(rows), want);
  }
  void start_and_leave() {
    script.presented.clear();
    script.key(keys::kEsc);
    console::run_program(con, [&] { TALVEX(p); });
    EXPECT_TRUE(script.done()) << script.remaining();
  }
};

TEST_F(KeyOrderUpgrade, KeysRebuiltOnceAtStartUpAndEveryNameIntact) {
  open_files();
  int32_t id = 1;
  for (const char* name : kOperators) {
    p.LOG.clear();
    p.LOG.QSO_ID = id++;
    p.LOG.CALLSIGN = "LA1ABC";
    p.LOG.OPERATOR = name;
    p.LOG.add();
    ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  }
  close_files();
  write_as_older_version(station.file("LOGBOOK"));

  upgraded_once("SELECT OPERATOR FROM LOGBOOK ORDER BY RECNO",
                std::vector<std::string>(std::begin(kOperators), std::end(kOperators)));

  start_and_leave();
  EXPECT_EQ(rebuild_lines(), 0) << "once rebuilt, the keys are this version's";
  close_files();
  p.LOG.open();
  ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  EXPECT_EQ(along_operator_key(), kNewOrder);
}

// A logbook of storage version 3 has no column for a contact's other ADIF fields. Start-up finds
// its keys of another version and rebuilds them once, which gives the table the column: every
// record keeps its number and fields, and the file then opens as one the program created.
TEST_F(KeyOrderUpgrade, OlderLogbookGetsTheAdifFieldsColumnOnceWithEveryRecordKept) {
  open_files();
  for (int32_t id = 1; id <= 3; ++id) {
    p.LOG.clear();
    p.LOG.QSO_ID = id;
    p.LOG.CALLSIGN = "LA" + std::to_string(id) + "ABC";
    p.LOG.MEMO = "memo " + std::to_string(id);
    p.LOG.add();
    ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  }
  p.LOG.read(2);
  p.LOG.remove();  // a gap in the record numbers, which the upgrade keeps
  const std::string old_table = files::table_sql(files::def_of_version(p.LOG.definition(), 3), "LOGBOOK");
  close_files();
  {
    files::testing::RawDb raw(station.file("LOGBOOK"));
    ASSERT_EQ(raw.exec("ALTER TABLE LOGBOOK DROP COLUMN ADIF_FIELDS"), "");
    ASSERT_EQ(raw.exec("PRAGMA user_version = 3"), "");
    ASSERT_EQ(raw.value("SELECT sql FROM sqlite_schema WHERE name = 'LOGBOOK'"), old_table);
  }

  upgraded_once("SELECT RECNO || ' ' || CALLSIGN || ' ' || MEMO || '|' || ADIF_FIELDS FROM LOGBOOK",
                {"1 LA1ABC memo 1|", "3 LA3ABC memo 3|"});
  start_and_leave();
  EXPECT_EQ(rebuild_lines(), 0);
  close_files();
  p.LOG.open();
  ASSERT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  p.LOG.ADIF_FIELDS = "<GRIDSQUARE:4>JO59";
  p.LOG.read(3);
  EXPECT_EQ(text::clip(p.LOG.ADIF_FIELDS), "");
}

}  // namespace
}  // namespace talvex::testing
