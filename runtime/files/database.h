// The SQLite side of one record file: the connection, the checks made when it is opened, the
// lock that keeps a second program out, the prepared statements, and the whole-file work
// (create, rebuild keys, pack) and transactions.
//
// Opening never writes before it knows the file is ours. It first looks at the path itself: a
// symlink that leads nowhere or to an empty file, and a side file (-wal, -journal, -shm) that is
// not a regular file, are refused before SQLite sees them. Then it takes the file's lock, reads the
// application id, the table's columns and the keys' index definitions (a few schema rows, the
// same cost at any file size), and only then turns on WAL. A file that is not a database, or a
// database that is not ours, is reported and left untouched. The lock is SQLite's exclusive
// locking mode, held from open to close, so another process gets FILE_IN_USE at once.
#pragma once
#include <sqlite3.h>

#include <filesystem>
#include <vector>

#include "runtime/files/record_file.h"
#include "runtime/files/schema.h"

namespace talvex::files {

// The statements a file prepares on first use and keeps until it closes.
enum class Statement { INSERT, UPDATE, DELETE, BY_RECNO, COUNT };
constexpr int FILE_STATEMENTS = 5;
// Reads through a memory map of the database file of up to this many bytes: none, set at open
// whatever SQLite's build defaults to (measured and reasoned in docs/files.md).
constexpr int64_t MMAP_BYTES = 0;
constexpr int ORDER_STATEMENTS = 2 * SEEKS + 1;  // the seeks, their stepped forms and the duplicate test

class Database {
 public:
  Database(const FileDef& def, Session& session) : def_(def), session_(session) {}
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() { close(); }

  // Each returns true on success and sets the session's error either way. open leaves the
  // file open when it fails with KEYS_MUST_BE_REBUILT, so that rebuild_keys can run.
  bool open(const std::filesystem::path& file);
  bool create(const std::filesystem::path& file);
  bool rebuild_keys();
  bool pack();
  void close();

  bool is_open() const { return db_ != nullptr; }
  bool needs_rebuild() const { return needs_rebuild_; }
  // Whether SQLite ended the open batch by itself (a full disk, an I/O error): then every
  // operation until its commit or rollback fails with the error that ended it (set here).
  bool batch_lost();
  bool in_batch() const { return batch_depth_ > 0; }

  bool begin();
  bool commit();
  bool rollback();

  // A prepared statement; nullptr (error set) on failure. The caller resets it and clears its
  // bindings after use (Query does), so that no read stays open between operations.
  sqlite3_stmt* statement(Statement s);
  // stepped: the form a walk steps row by row (schema.h).
  sqlite3_stmt* seek_statement(int order, Seek seek, bool stepped = false);
  // The fields the stepped forms read from now on (schema.h's select_list); empty: every one.
  void choose_walk_fields(std::vector<bool> chosen);
  sqlite3_stmt* duplicate_statement(int key);

  // Sets the session's error from a failed result of this connection.
  void fail(int rc);
  sqlite3* handle() { return db_; }

 private:
  bool connect(const std::filesystem::path& file);
  bool settle();
  bool exec(const std::string& sql);
  bool check_ours();
  bool only_our_schema();
  void keys_or_data_damaged();
  bool records_read();
  void damage_is_in_data();
  bool holds_nothing();
  bool keys_match();
  int64_t first_integer(const char* sql);
  int storage_version();  // PRAGMA user_version
  bool drop_indexes();
  bool forget_indexes();
  bool create_indexes();
  void name_duplicates(const KeyDef& key);
  bool in_savepoint(bool (Database::*work)());
  bool in_savepoint_past_damaged_keys(bool (Database::*work)());
  bool rebuild_work();
  bool add_missing_fields();
  bool pack_work();
  double free_share();
  // A pack leaves up to this share of the file's pages free rather than copying it once more.
  static constexpr double kFreeShareKept = 0.25;
  template <class MakeSql>
  sqlite3_stmt* prepared(size_t slot, MakeSql make_sql);
  size_t seek_slot(int order, int index) const;

  const FileDef& def_;
  Session& session_;
  sqlite3* db_ = nullptr;
  bool needs_rebuild_ = false;
  bool linked_ = false;  // the data file's path is a symlink
  int batch_depth_ = 0;
  bool lost_ = false;  // the batch was ended by SQLite
  bool records_damaged_ = false;  // a read along the table found the records damaged
  bool missing_fields_ = false;   // the table lacks the columns of fields added since its version
  int lost_code_ = 0;
  std::string lost_text_;
  std::vector<sqlite3_stmt*> statements_;
  std::vector<bool> walk_fields_;
};

}  // namespace talvex::files
