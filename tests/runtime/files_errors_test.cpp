// Each error code from a real cause, and files that are not ours left untouched.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "tests/runtime/files_fixture.h"

namespace talvex::files::testing {
namespace {

std::string contents(const std::filesystem::path& p) {
  // A file that cannot be opened gives an empty string, just as an empty one does, so only a
  // comparison with non-empty bytes also shows that the file is there.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Errors : public FilesTest {};

TEST_F(Errors, MissingFileAndMissingDirectory) {
  auto& log = files.LOG;
  log.close();
  std::filesystem::remove(station.file("LOGBOOK"));
  log.open();
  EXPECT_EQ(log.error_code(), NO_DATA_FILE);
  EXPECT_FALSE(log.is_open());
  // The failed open left the file closed, so the read reports that state and replaces the code of
  // the open.
  log.next();
  EXPECT_EQ(log.error_code(), FILE_NOT_OPEN);

  data::DataFiles elsewhere(station.root() / "nowhere");
  elsewhere.VER.open();
  EXPECT_EQ(elsewhere.VER.error_code(), PATH_NOT_FOUND);
  EXPECT_EQ(elsewhere.VER.error_text(), "PATH NOT FOUND");
  elsewhere.VER.create();  // DBDATA is never made by the layer
  EXPECT_EQ(elsewhere.VER.error_code(), PATH_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(station.root() / "nowhere"));
}

TEST_F(Errors, AMissingOrChangedKeyMustBeRebuilt) {
  // Dates run against the record numbers: DATE_KY gives contact 2 (date 10) first, while record
  // order would give contact 1.
  add_qso(1, "B", 20);
  add_qso(2, "A", 10);
  auto& log = files.LOG;
  const char* damage[] = {
      "DROP INDEX CALLSIGN_KY",
      "DROP INDEX DATE_KY; CREATE INDEX DATE_KY ON LOGBOOK (QSO_ID)",
      "DROP INDEX QSOID_KY; CREATE INDEX QSOID_KY ON LOGBOOK (QSO_ID)",  // no longer unique
      "CREATE INDEX EXTRA ON LOGBOOK (MODE)",
  };
  // Each round damages the file that the previous round rebuilt, so a rebuild that left something
  // behind would disturb the next case.
  for (const char* sql : damage) {
    SCOPED_TRACE(sql);
    log.close();
    ASSERT_EQ(RawDb(station.file("LOGBOOK")).exec(sql), "");
    log.open();
    EXPECT_EQ(log.error_code(), KEYS_MUST_BE_REBUILT);
    EXPECT_EQ(log.error_text(), "KEYS MUST BE REBUILT");
    // Unlike after a missing file, a read here repeats the reason for the refusal instead of
    // FILE_NOT_OPEN.
    log.next();
    EXPECT_EQ(log.error_code(), KEYS_MUST_BE_REBUILT);
    log.rebuild_keys();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    log.set_position(log.DATE_KY);
    log.next();
    EXPECT_EQ(log.QSO_ID, 2);
    // Opening again checks the keys as stored in the file, not just as the rebuilding connection
    // knows them.
    log.close();
    log.open();
    EXPECT_EQ(log.error_code(), 0);
  }
}

// Garbage over the table's pages: the keys cannot be built from it, which is told apart from a
// key that only has to be rebuilt.
TEST_F(Errors, DamagedDataIsNotReportedAsKeysToRebuild) {
  // Forty memos of 900 characters make 36000 bytes of content, enough for the table to reach into
  // the range overwritten below.
  for (int i = 1; i <= 40; ++i) add_qso(i, "CALL" + std::to_string(i), i, std::string(900, 'm'));
  auto& log = files.LOG;
  log.close();
  {
    // Both in and out are needed: out alone would truncate the file to nothing.
    std::fstream f(station.file("LOGBOOK"), std::ios::in | std::ios::out | std::ios::binary);
    // The first 12288 bytes stay intact, so the schema can still be read; the garbage covers bytes
    // 12288 to 36863.
    f.seekp(3 * 4096);
    f << std::string(6 * 4096, '\xA5');
  }
  log.open();
  ASSERT_EQ(log.error_code(), 0) << "open reads only the schema";
  log.rebuild_keys();
  EXPECT_EQ(log.error_code(), FILE_DAMAGED);
  EXPECT_EQ(log.error_text(), "FILE IS DAMAGED");
  log.pack();
  EXPECT_EQ(log.error_code(), FILE_DAMAGED);
}

TEST_F(Errors, MissingMemoStore) {
  add_qso(1, "A", 0, "memo");
  auto& log = files.LOG;
  log.close();
  ASSERT_EQ(RawDb(station.file("LOGBOOK")).exec("ALTER TABLE LOGBOOK DROP COLUMN MEMO"), "");
  log.open();
  EXPECT_EQ(log.error_code(), NO_MEMO_FILE);
  EXPECT_FALSE(log.is_open());
}

// A file this user may only read. Root can write any file, so as root the check runs in a child
// that has given up root for an ordinary user.
TEST_F(Errors, ReadOnlyFileIsAccessDenied) {
  auto& log = files.LOG;
  log.close();
  namespace fs = std::filesystem;
  // This replaces the whole mode, so nobody has write permission, yet the child's user can still
  // read the file.
  fs::permissions(station.file("LOGBOOK"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The result is returned, not asserted inside, because an expectation that failed in the forked
  // child would not reach the parent's test result.
  auto open_denied = [&] {
    log.open();
    return log.error_code() == ACCESS_DENIED && log.error_text() == "ACCESS DENIED";
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(open_denied()) << log.error_text();
    return;
  }
  // The child's user must be able to pass through both directories, or the refusal could come from
  // them and not from the file's own mode.
  for (const auto& dir : {station.root(), station.dbdata()})
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first, since a process that has given up root may no longer change it.
    // Leaving by _exit then runs none of the fixture's destructors in the child.
    bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && open_denied();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(Errors, FilesThatAreNotOursAreReportedAndLeftAlone) {
  // A valid SQLite database with a table of the right name but other columns, so neither the
  // format nor the name is enough to pass as a data file.
  std::string foreign_db = (station.dbdata() / "OTHER.DB").string();
  sqlite3* db = nullptr;
  sqlite3_open(foreign_db.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE LOGBOOK (x); INSERT INTO LOGBOOK VALUES (1)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const std::pair<const char*, std::string> cases[] = {
      {"text", "QSO 1 DL1ABC\n"},
      {"foreign database", contents(foreign_db)},
  };
  auto& log = files.LOG;
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    log.close();
    { std::ofstream(station.file("LOGBOOK"), std::ios::binary | std::ios::trunc) << bytes; }
    log.open();
    EXPECT_EQ(log.error_code(), NOT_A_DATA_FILE);
    log.create();
    EXPECT_EQ(log.error_code(), FILE_EXISTS);
    log.rebuild_keys();
    // Only failure is required here, whichever code reports it.
    EXPECT_NE(log.error_code(), 0);
    EXPECT_EQ(contents(station.file("LOGBOOK")), bytes);
    // Comparing the main file alone would miss changes held in a write-ahead log beside it.
    EXPECT_FALSE(std::filesystem::exists(station.file("LOGBOOK").string() + "-wal"));
  }
}

// What a creation cut off by a crash or power loss leaves: an empty file, or a database whose
// first transaction never committed (its pages spilled, its journal hot). Neither holds data.
TEST_F(Errors, AFileWithoutDataIsNoDataFileAndCreateBuildsInIt) {
  auto cut_off_creation = [&] {
    // The transaction is left open in a child process because closing the connection normally
    // would roll it back and remove the journal. The one-page cache makes the roughly 180000 bytes
    // of rows spill into the file before any commit.
    pid_t child = ::fork();
    if (child == 0) {
      sqlite3* db = nullptr;
      sqlite3_open(station.file("LOGBOOK").c_str(), &db);
      sqlite3_exec(db,
                   "PRAGMA cache_size = 1; BEGIN; CREATE TABLE t (x);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                   " INSERT INTO t SELECT randomblob(900) FROM n",
                   nullptr, nullptr, nullptr);
      ::_exit(0);  // no commit, no close
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Without spilled pages and a leftover journal this case would not differ from the empty file.
    ASSERT_GT(std::filesystem::file_size(station.file("LOGBOOK")), 0u);
    ASSERT_TRUE(std::filesystem::exists(station.file("LOGBOOK").string() + "-journal"));
  };
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"empty file", [&] { std::ofstream(station.file("LOGBOOK"), std::ios::trunc); }},
      {"creation cut off", cut_off_creation},
  };
  auto& log = files.LOG;
  for (const auto& [what, leave] : cases) {
    SCOPED_TRACE(what);
    log.close();
    std::filesystem::remove(station.file("LOGBOOK"));
    leave();
    log.open();
    EXPECT_EQ(log.error_code(), NO_DATA_FILE);
    log.create();
    // Creation succeeds although a file exists at the path, whereas a file with foreign content
    // gives FILE_EXISTS.
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    add_qso(1, "DL1ABC");
    log.close();
    log.open();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    // Just the contact added after the creation is counted, also after opening again.
    EXPECT_EQ(log.count(), 1);
  }
}

TEST_F(Errors, SuccessClearsTheErrorAndEveryFileSharesIt) {
  files.LOG.read(99);
  EXPECT_EQ(files.FILES.error_code(), RECORD_NOT_FOUND);
  EXPECT_EQ(files.COU.error_code(), RECORD_NOT_FOUND);  // one last error for the runtime
  // A successful call on one file clears the error that a read on another had set.
  files.COU.count();
  EXPECT_EQ(files.LOG.error_code(), 0);
  EXPECT_EQ(files.LOG.error_text(), "");
}

}  // namespace
}  // namespace talvex::files::testing
