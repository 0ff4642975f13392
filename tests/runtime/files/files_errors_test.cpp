// Each error code from a real cause, and files that are not ours left untouched.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "runtime/files/sqlite_error.h"
#include "tests/runtime/files/each_store.h"

namespace talvex::files::testing {
namespace {

std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Errors : public FilesTest {};

// The errors every store reports alike.
class AnyStoreErrors : public EachStore<FilesTest> {};
TALVEX_ON_EACH_STORE(AnyStoreErrors);

TEST_P(AnyStoreErrors, MissingFileAndMissingDirectory) {
  auto& log = files.LOG;
  remove_file(log);
  log.open();
  EXPECT_EQ(log.error_code(), NO_DATA_FILE);
  EXPECT_FALSE(log.is_open());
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

// Keys that are not exactly the program's, changed by another program: on the server also sort
// keys of another key order, and sort keys changed under their index.
TEST_P(AnyStoreErrors, AMissingOrChangedKeyMustBeRebuilt) {
  add_qso(1, "B", 20);
  add_qso(2, "A", 10);
  auto& log = files.LOG;
  const std::vector<std::string> local = {
      "DROP INDEX CALLSIGN_KY",
      "DROP INDEX DATE_KY; CREATE INDEX DATE_KY ON LOGBOOK (QSO_ID)",
      "DROP INDEX QSOID_KY; CREATE INDEX QSOID_KY ON LOGBOOK (QSO_ID)",  // no longer unique
      "CREATE INDEX EXTRA ON LOGBOOK (MODE)",
  };
  const std::vector<std::string> server = {
      R"(DROP INDEX "LOGBOOK_CALLSIGN_KY")",
      R"(DROP INDEX "LOGBOOK_DATE_KY"; CREATE INDEX "LOGBOOK_DATE_KY" ON "LOGBOOK" ("QSO_ID"))",
      R"(DROP INDEX "LOGBOOK_QSOID_KY"; CREATE INDEX "LOGBOOK_QSOID_KY" ON "LOGBOOK" ("SORT_QSOID_KY"))",
      R"(CREATE INDEX "EXTRA" ON "LOGBOOK" ("MODE"))",
      R"(COMMENT ON TABLE "LOGBOOK" IS 'TALVEX KEYS 2')",
      R"(UPDATE "LOGBOOK" SET "SORT_DATE_KY" = '\x00'::bytea || "SORT_DATE_KY"; DROP INDEX "LOGBOOK_DATE_KY")",
  };
  for (const std::string& sql : on_server() ? server : local) {
    SCOPED_TRACE(sql);
    log.close();
    ASSERT_EQ(exec_outside(log, sql), "");
    log.open();
    EXPECT_EQ(log.error_code(), KEYS_MUST_BE_REBUILT);
    EXPECT_EQ(log.error_text(), "KEYS MUST BE REBUILT");
    log.next();
    EXPECT_EQ(log.error_code(), KEYS_MUST_BE_REBUILT);
    log.rebuild_keys();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    log.set_position(log.DATE_KY);
    log.next();
    EXPECT_EQ(log.QSO_ID, 2);
    log.close();
    log.open();
    EXPECT_EQ(log.error_code(), 0);
  }
}

// Garbage over the table's pages: the keys cannot be built from it, which is told apart from a
// key that only has to be rebuilt.
TEST_F(Errors, DamagedDataIsNotReportedAsKeysToRebuild) {
  for (int i = 1; i <= 40; ++i) add_qso(i, "CALL" + std::to_string(i), i, std::string(900, 'm'));
  auto& log = files.LOG;
  log.close();
  {
    std::fstream f(station.file("LOGBOOK"), std::ios::in | std::ios::out | std::ios::binary);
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
  fs::permissions(station.file("LOGBOOK"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto open_denied = [&] {
    log.open();
    return log.error_code() == ACCESS_DENIED && log.error_text() == "ACCESS DENIED";
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(open_denied()) << log.error_text();
    return;
  }
  for (const auto& dir : {station.root(), station.dbdata()})
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  pid_t child = ::fork();
  if (child == 0) {
    bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && open_denied();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// How a directory comes to refuse new files. Root passes over a directory's mode, so MODE runs
// the work in a child that has given up root; IMMUTABLE refuses root too, where the file system
// and the capabilities let the test set the flag.
enum class Refusal { MODE, IMMUTABLE };

// The immutable flag on a directory while it lives; set() is false where it cannot be set.
class ImmutableFlag {
 public:
  explicit ImmutableFlag(const std::filesystem::path& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY)) {}
  ~ImmutableFlag() {
    if (set_) change(false);
    if (fd_ >= 0) ::close(fd_);
  }
  bool set() { return set_ = change(true); }

 private:
  bool change(bool on) {
    int flags = 0;
    if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }
  int fd_;
  bool set_ = false;
};

// Runs work while DBDATA refuses new files and returns what it returned; -1 when the refusal
// cannot be arranged here.
int while_dbdata_refuses(const talvex::testing::TempStation& station, Refusal how, const std::function<int()>& work) {
  if (how == Refusal::IMMUTABLE) {
    ImmutableFlag flag(station.dbdata());
    return flag.set() ? work() : -1;
  }
  namespace fs = std::filesystem;
  fs::permissions(station.root(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  for (const auto& f : fs::directory_iterator(station.dbdata())) fs::permissions(f.path(), fs::perms::all);
  fs::permissions(station.dbdata(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
  int result = -1;
  if (::geteuid() != 0) {
    result = work();
  } else if (pid_t child = ::fork(); child == 0) {
    ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? work() : 255);
  } else {
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) result = WEXITSTATUS(status);
  }
  fs::permissions(station.dbdata(), fs::perms::owner_all);
  return result;
}

// A DBDATA that refuses new files: the -wal of an existing file, or the journal of a creation
// in an empty one, cannot be made. That is ACCESS DENIED, whatever errno SQLite kept.
TEST_F(Errors, ADbdataThatRefusesNewFilesIsAccessDenied) {
  add_qso(1, "DL1ABC");
  for (RecordFile* f : files.files_in_opening_order()) f->close();
  std::ofstream(station.file("COUNTRY"), std::ios::trunc).flush();  // a creation cut off
  struct Case {
    const char* what;
    Refusal how;
    RecordFile* file;
  };
  const Case cases[] = {
      {"mode, a file to open", Refusal::MODE, &files.LOG},
      {"mode, an empty file to build in", Refusal::MODE, &files.COU},
      {"immutable, a file to open", Refusal::IMMUTABLE, &files.LOG},
      {"immutable, an empty file to build in", Refusal::IMMUTABLE, &files.COU},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto open_as_startup_does = [&] {  // open, and create where there is no data file
      c.file->open();
      if (c.file->error_code() == NO_DATA_FILE) c.file->create();
      int code = c.file->error_code();
      c.file->close();
      return code;
    };
    int code = while_dbdata_refuses(station, c.how, open_as_startup_does);
    if (code == -1) {
      std::cout << "not run here: " << c.what << " (the flag cannot be set)\n";
      continue;
    }
    EXPECT_EQ(code, ACCESS_DENIED) << error_text_of(code);
  }
  files.LOG.open();
  EXPECT_EQ(files.LOG.count(), 1);
  EXPECT_EQ(std::filesystem::file_size(station.file("COUNTRY")), 0u);
}

// A data file cut short (a copy that stopped, a disk that lost its end): the header promises
// pages the file does not have. That is damage to the data, not keys to rebuild.
TEST_F(Errors, AFileCutShortIsDamaged) {
  for (int i = 1; i <= 40; ++i) add_qso(i, "CALL" + std::to_string(i), i, std::string(900, 'm'));
  auto& log = files.LOG;
  log.close();
  std::string whole = contents(station.file("LOGBOOK"));
  const std::pair<const char*, size_t> cases[] = {{"to half its size", whole.size() / 2}, {"to its first page", 4096}};
  for (const auto& [what, size] : cases) {
    SCOPED_TRACE(what);
    { std::ofstream(station.file("LOGBOOK"), std::ios::binary | std::ios::trunc) << whole.substr(0, size); }
    log.open();
    EXPECT_EQ(log.error_code(), FILE_DAMAGED) << log.error_text();
    EXPECT_EQ(log.error_text(), "FILE IS DAMAGED");
    EXPECT_FALSE(log.is_open());
    log.rebuild_keys();
    EXPECT_EQ(log.error_code(), FILE_DAMAGED) << log.error_text();
    log.create();
    EXPECT_EQ(log.error_code(), FILE_EXISTS) << log.error_text();
    EXPECT_EQ(std::filesystem::file_size(station.file("LOGBOOK")), size);
  }
}

// The one mapping of SQLite results and errno values to codes.
TEST(ErrorMapping, SqliteResultsAndErrnoValuesBecomeTheirCodes) {
  struct Case {
    int rc, sys_errno, code;
  };
  const Case cases[] = {
      {SQLITE_OK, 0, NO_ERROR},
      {SQLITE_DONE, 0, NO_ERROR},
      {SQLITE_CONSTRAINT_UNIQUE, 0, DUPLICATE_KEY},
      {SQLITE_BUSY, 0, FILE_IN_USE},
      {SQLITE_FULL, 0, DISK_FULL},
      {SQLITE_IOERR_WRITE, ENOSPC, DISK_FULL},
      {SQLITE_IOERR_WRITE, EDQUOT, DISK_FULL},
      {SQLITE_IOERR_FSYNC, EIO, FILE_ERROR},
      {SQLITE_IOERR_READ, 0, FILE_ERROR},
      {SQLITE_READONLY, 0, ACCESS_DENIED},
      {SQLITE_PERM, 0, ACCESS_DENIED},
      {SQLITE_CANTOPEN, EACCES, ACCESS_DENIED},
      {SQLITE_CANTOPEN, EPERM, ACCESS_DENIED},
      {SQLITE_CANTOPEN, EROFS, ACCESS_DENIED},
      {SQLITE_CANTOPEN, ENOENT, NO_DATA_FILE},
      {SQLITE_CANTOPEN, ENOTDIR, PATH_NOT_FOUND},
      {SQLITE_CANTOPEN, 0, FILE_ERROR},
      {SQLITE_NOTADB, 0, NOT_A_DATA_FILE},
      {SQLITE_CORRUPT, 0, KEYS_MUST_BE_REBUILT},
      {SQLITE_CORRUPT_INDEX, 0, KEYS_MUST_BE_REBUILT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(sqlite3_errstr(c.rc) + std::string(" errno ") + std::to_string(c.sys_errno));
    EXPECT_EQ(code_of_sqlite(c.rc, c.sys_errno), c.code);
  }
}

TEST_F(Errors, FilesThatAreNotOursAreReportedAndLeftAlone) {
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
    EXPECT_NE(log.error_code(), 0);
    EXPECT_EQ(contents(station.file("LOGBOOK")), bytes);
    EXPECT_FALSE(std::filesystem::exists(station.file("LOGBOOK").string() + "-wal"));
  }
}

// What a creation cut off by a crash or power loss leaves in file: a database whose first
// transaction never committed (its pages spilled, its journal hot). It holds no data.
void leave_cut_off_creation(const std::filesystem::path& file) {
  pid_t child = ::fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA cache_size = 1; BEGIN; CREATE TABLE t (x);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                 " INSERT INTO t SELECT randomblob(900) FROM n",
                 nullptr, nullptr, nullptr);
    ::_exit(0);  // no commit, no close
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GT(std::filesystem::file_size(file), 0u);
  ASSERT_TRUE(std::filesystem::exists(file.string() + "-journal"));
}

// An empty file, or a cut-off creation: neither holds data, and create builds in it.
TEST_F(Errors, AFileWithoutDataIsNoDataFileAndCreateBuildsInIt) {
  auto cut_off_creation = [&] { leave_cut_off_creation(station.file("LOGBOOK")); };
  auto empty_file = [&] { std::ofstream(station.file("LOGBOOK"), std::ios::trunc).flush(); };
  auto in_linked_dbdata = [&] {  // DBDATA a link to another directory; the other files closed
    for (RecordFile* f : files.files_in_opening_order()) f->close();
    std::filesystem::rename(station.dbdata(), station.root() / "DISK");
    std::filesystem::create_symlink(station.root() / "DISK", station.dbdata());
    empty_file();
  };
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"empty file", empty_file},
      {"creation cut off", cut_off_creation},
      {"empty file in a DBDATA that is a link", in_linked_dbdata},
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
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    add_qso(1, "DL1ABC");
    log.close();
    log.open();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    EXPECT_EQ(log.count(), 1);
  }
}

// Behind a link it is not ours: SQLite rolls the journal back, which leaves the target empty,
// and an empty file behind a link is not built in.
TEST_F(Errors, ALinkToACutOffCreationIsNotBuiltIn) {
  auto& log = files.LOG;
  log.close();
  std::filesystem::remove(station.file("LOGBOOK"));
  std::filesystem::path outside = station.root() / "CUT.DAT";
  leave_cut_off_creation(outside);
  std::filesystem::create_symlink(outside, station.file("LOGBOOK"));
  log.open();
  EXPECT_EQ(log.error_code(), LINKED_FILE_EMPTY) << log.error_text();
  log.create();
  EXPECT_EQ(log.error_code(), LINKED_FILE_EMPTY) << log.error_text();
  EXPECT_EQ(RawDb(outside).value("PRAGMA application_id"), "0");
  EXPECT_EQ(RawDb(outside).value("SELECT count(*) FROM sqlite_schema"), "0");
}

TEST_P(AnyStoreErrors, SuccessClearsTheErrorAndEveryFileSharesIt) {
  files.LOG.read(99);
  EXPECT_EQ(files.FILES.error_code(), RECORD_NOT_FOUND);
  EXPECT_EQ(files.COU.error_code(), RECORD_NOT_FOUND);  // one last error for the runtime
  files.COU.count();
  EXPECT_EQ(files.LOG.error_code(), 0);
  EXPECT_EQ(files.LOG.error_text(), "");
}

}  // namespace
}  // namespace talvex::files::testing
