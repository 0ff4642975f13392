#include "runtime/backup/connection.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <string_view>

#include "runtime/files/key_order.h"
#include "runtime/files/schema.h"
#include "runtime/os/output_file.h"

namespace talvex::backup {
namespace {

// Runs sql; SQLITE_OK or the failure.
int run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The first column of the first row of sql, as text; rc set.
std::string first_value(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* st = nullptr;
  std::string value;
  rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      // The text belongs to the statement, so it is copied before the finalize; no row at all
      // gives "" with SQLITE_OK.
      const unsigned char* text = sqlite3_column_text(st, 0);
      value = text ? reinterpret_cast<const char*>(text) : "";
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(st);
  return value;
}

}  // namespace

int open_exclusive(const std::filesystem::path& file, Connection& c, bool create) {
  c.close();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(file.c_str(), &c.db, flags, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(c.db, 1);
  // A file's schema is data from outside (the same guards as the record-file layer's).
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(c.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  files::register_key_order(c.db);
  // Setting the mode takes no lock yet: a file held elsewhere shows as busy at the first read, not
  // here.
  rc = run(c.db, "PRAGMA locking_mode = EXCLUSIVE");
  if (rc == SQLITE_OK && !create) rc = run(c.db, "PRAGMA query_only = 1");
  return rc;
}

// Extended codes keep the primary one in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff
// is 5, SQLITE_BUSY.
bool is_busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

std::string sqlite_reason(sqlite3* db, int rc) {
  if ((rc & 0xff) == SQLITE_FULL) return "the disk is full";
  int err = db ? sqlite3_system_errno(db) : 0;
  if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN) {
    if (err == ENOSPC) return "the disk is full";
    if (err != 0) return os::error_text(err);
  }
  if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) return "the file is damaged";
  // sqlite3_errmsg tells of the connection's latest call, so ask before making another on it.
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

std::string check_copy(const std::filesystem::path& file, int max_version, bool whole) {
  Connection c;
  int rc = open_exclusive(file, c);
  if (rc != SQLITE_OK) return sqlite_reason(c.db, rc);
  std::string id = first_value(c.db, "PRAGMA application_id", rc);
  if (rc != SQLITE_OK) return sqlite_reason(c.db, rc);
  if (id != std::to_string(files::APPLICATION_ID)) return "not a data file of TALVEX";
  std::string version = first_value(c.db, "PRAGMA user_version", rc);
  if (rc != SQLITE_OK) return sqlite_reason(c.db, rc);
  // user_version is a signed 32-bit number, so the INT32_MAX a backup passes lets every version
  // through.
  if (std::stoll(version) > max_version)
    return "made by a newer version of TALVEX (storage version " + version + ", this one reads up to " +
           std::to_string(max_version) + ")";
  if (!whole) return {};
  std::string verdict = first_value(c.db, "PRAGMA integrity_check", rc);
  if (rc != SQLITE_OK) return sqlite_reason(c.db, rc);
  if (verdict != "ok") return "the file is damaged (integrity check: " + verdict + ")";
  return {};
}


// The kernel tests and renames in one step; make_backup_from relies on EEXIST to try the next
// number.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}


}  // namespace talvex::backup
