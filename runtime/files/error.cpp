// Error texts, and the one place where SQLite and system results become the layer's codes.
#include "runtime/files/error.h"

#include <sqlite3.h>

#include <cerrno>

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
    case FILE_DAMAGED: return "FILE IS DAMAGED";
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

void set_sqlite_error(Session& session, sqlite3* db, int rc) {
  int code = code_of_sqlite(rc, db ? sqlite3_system_errno(db) : 0);
  if (code == FILE_ERROR)
    session.set_error(code, "FILE ERROR: " + text::upper(sqlite3_errstr(rc)));
  else
    session.set_error(code);
}

}  // namespace talvex::files
