// The SQLite connections of the backups and the restore, and the file-system calls they share.
#pragma once
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace talvex::backup {

// A connection, closed with its owner.
struct Connection {
  sqlite3* db = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { close(); }
  void close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
};

// Opens an existing database for reading in exclusive locking mode, as the program holds its
// files: no -shm is made, and the lock the first read takes is kept until close, so that no
// program opens the file meanwhile. Nothing is written through it (query_only). create: the
// file is made (a backup's copy), and written by the backup API alone. SQLITE_OK or the result.
int open_exclusive(const std::filesystem::path& file, Connection& c, bool create = false);

// Whether rc says that another connection holds the file.
bool is_busy(int rc);

// What rc means for the connection, in the words of the messages ("the disk is full", "Input/output
// error").
std::string sqlite_reason(sqlite3* db, int rc);

// Checks a copy: a data file of the program (application id), of a storage version not above
// max_version, and (when whole) integrity_check ok. Empty when it passes, else why not.
std::string check_copy(const std::filesystem::path& file, int max_version, bool whole = true);

// rename that never replaces an existing target (EEXIST when there is one); errno or 0.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace talvex::backup
