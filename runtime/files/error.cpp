// Error texts, and the one place where SQLite and system results become the layer's codes.
#include "runtime/files/error.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "runtime/files/sqlite_error.h"
#include "runtime/text/strings.h"

namespace talvex::files {

std::string_view error_text_of(int code) {
  switch (code) {
    case NO_ERROR: return "";
    case NO_DATA_FILE: return "FILE NOT FOUND";
    case PATH_NOT_FOUND: return "PATH NOT FOUND";
    case ACCESS_DENIED: return "ACCESS DENIED";
    case FILE_IN_USE: return "FILE IS IN USE";
    case RECORD_NOT_AVAILABLE: return "RECORD NOT AVAILABLE";
    case RECORD_NOT_FOUND: return "RECORD NOT FOUND";
    case FILE_NOT_OPEN: return "FILE NOT OPEN";
    case DISK_FULL: return "DISK FULL";
    case DUPLICATE_KEY: return "CREATES DUPLICATE KEY";
    case KEYS_MUST_BE_REBUILT: return "KEYS MUST BE REBUILT";
    case NOT_A_DATA_FILE: return "NOT A DATA FILE";
    case NO_MEMO_FILE: return "MEMO FILE MISSING";
    case FILE_EXISTS: return "FILE ALREADY EXISTS";
    case LINKED_FILE_MISSING: return "LINKED FILE NOT FOUND";
    case LINKED_FILE_EMPTY: return "LINKED FILE IS EMPTY";
    case FOREIGN_SIDE_FILE: return "JOURNAL IS NOT A PLAIN FILE";
    case FOREIGN_SCHEMA: return "FILE ALTERED BY ANOTHER PROGRAM";
    case FILE_DAMAGED: return "FILE IS DAMAGED";
    case NOT_A_REGULAR_FILE: return "NOT A REGULAR FILE";
    case NO_READER: return "PIPE HAS NO READER";
    case SERVER_NOT_REACHABLE: return "SERVER NOT REACHABLE";
    case CHANGED_ELSEWHERE: return "CHANGED BY ANOTHER POSITION";
    case OTHERS_CONNECTED: return "OTHER POSITIONS CONNECTED";
    default: return "FILE ERROR";
  }
}

int code_of_errno(int err) {
  switch (err) {
    case ENOENT: return NO_DATA_FILE;
    case ENOTDIR: return PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: return ACCESS_DENIED;
    case ENOSPC: case EDQUOT: return DISK_FULL;
    case EAGAIN: return FILE_IN_USE;
    default: return FILE_ERROR;
  }
}

int code_of_sqlite(int rc, int sys_errno) {
  switch (rc & 0xFF) {
    case SQLITE_OK: case SQLITE_ROW: case SQLITE_DONE: return NO_ERROR;
    case SQLITE_CONSTRAINT: return DUPLICATE_KEY;
    case SQLITE_BUSY: case SQLITE_LOCKED: return FILE_IN_USE;
    case SQLITE_FULL: return DISK_FULL;
    case SQLITE_READONLY: case SQLITE_PERM: case SQLITE_AUTH: return ACCESS_DENIED;
    case SQLITE_NOTADB: return NOT_A_DATA_FILE;
    case SQLITE_CORRUPT: return KEYS_MUST_BE_REBUILT;
    case SQLITE_CANTOPEN: case SQLITE_IOERR: return sys_errno ? code_of_errno(sys_errno) : FILE_ERROR;
    default: return FILE_ERROR;
  }
}

namespace {

// The errno behind a failed call on db. SQLite opens a side file (-wal, -journal) read-write,
// creating it, and when that is refused tries once more read-only: the errno it keeps is that
// second try's ENOENT, which would read as a missing data file. While the data file is there,
// the cause is the directory refusing a new file, so the directory is asked (0: it would not).
int system_errno(sqlite3* db, int rc) {
  int err = sqlite3_system_errno(db);
  if ((rc & 0xFF) != SQLITE_CANTOPEN || err != ENOENT) return err;
  const char* file = sqlite3_db_filename(db, "main");
  struct stat st;
  if (!file || !*file || ::stat(file, &st) != 0) return err;
  std::string dir = std::filesystem::path(file).parent_path().string();
  return ::access(dir.c_str(), W_OK) == 0 ? 0 : errno;
}

}  // namespace

void set_sqlite_error(Session& session, sqlite3* db, int rc) {
  int code = code_of_sqlite(rc, db ? system_errno(db, rc) : 0);
  if (code == FILE_ERROR)
    session.set_error(code, "FILE ERROR: " + text::upper(sqlite3_errstr(rc)));
  else
    session.set_error(code);
}

}  // namespace talvex::files
