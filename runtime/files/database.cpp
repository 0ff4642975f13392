// Opening, creating, checking, rebuilding and packing one SQLite database.
#include "runtime/files/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "runtime/files/key_order.h"
#include "runtime/os/io.h"
#include "runtime/files/sqlite_error.h"

namespace talvex::files {
namespace {

// Why a file that cannot be stat'ed is missing: the file itself, or the directory above it.
int missing_code(const std::filesystem::path& file, int err) {
  if (err != ENOENT) return code_of_errno(err);
  struct stat st;
  return ::stat(file.parent_path().c_str(), &st) == 0 ? NO_DATA_FILE : PATH_NOT_FOUND;
}

// SQLite's side files of a data file: its WAL, rollback journal and shared-memory index.
constexpr const char* SIDE_FILES[] = {"-wal", "-journal", "-shm"};

// A side file beside the data file that is there and is not a regular file: not SQLite's, yet
// SQLite would open it as a journal (a fifo blocks, a link is followed) and remove it at close.
bool foreign_side_file(const std::string& data_file) {
  struct stat st;
  for (const char* suffix : SIDE_FILES)
    if (::lstat((data_file + suffix).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return true;
  return false;
}

// Whether the layer may use what lies at a data file's path: NO_ERROR for a regular file,
// NO_DATA_FILE (or PATH_NOT_FOUND) when there is nothing, else the code that says why not.
// linked: the path is a symlink. One that leads nowhere, or to an empty file, is not ours: only
// a regular file in DBDATA itself counts as an interrupted creation to build in. SQLite keeps
// the side files beside the file a link leads to, so they are looked for there.
int inspect(const std::filesystem::path& file, bool& linked) {
  struct stat st;
  linked = false;
  if (::lstat(file.c_str(), &st) != 0) return missing_code(file, errno);
  linked = S_ISLNK(st.st_mode);
  if (linked && ::stat(file.c_str(), &st) != 0)
    return errno == ENOENT || errno == ELOOP ? LINKED_FILE_MISSING : code_of_errno(errno);
  if (!S_ISREG(st.st_mode)) return NOT_A_DATA_FILE;
  if (linked && st.st_size == 0) return LINKED_FILE_EMPTY;
  std::error_code ec;
  std::filesystem::path target = linked ? std::filesystem::canonical(file, ec) : file;
  if (ec) return code_of_errno(ec.value());
  return foreign_side_file(target.string()) ? FOREIGN_SIDE_FILE : NO_ERROR;
}

}  // namespace

void Database::fail(int rc) {
  set_sqlite_error(session_, db_, rc);
  if ((rc & 0xFF) == SQLITE_CORRUPT && db_) keys_or_data_damaged();
  // SQLite ends the whole transaction by itself on some failures (a full disk while a spill or a
  // commit writes, an I/O error). The batch is lost then, with everything written in it, and no
  // later write may land outside it as if it were still open.
  if (batch_depth_ > 0 && !lost_ && db_ && sqlite3_get_autocommit(db_)) {
    lost_ = true;
    lost_code_ = session_.error_code();
    lost_text_ = session_.error_text();
  }
}

// Whether every record reads in full, along the table without a key.
bool Database::records_read() {
  sqlite3_stmt* st = nullptr;
  std::string sql = "SELECT * FROM " + sql_name(def_.name) + " NOT INDEXED";
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) sqlite3_column_bytes(st, i);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

bool Database::batch_lost() {
  if (lost_) session_.set_error(lost_code_, lost_text_);
  return lost_;
}

// SQLite found damage while an operation read or wrote. When the records themselves still read,
// every row in full along the table, the damage is in the keys: the file then needs its keys
// rebuilt, now and at the next open (its storage version is cleared, outside a batch, so that
// start-up rebuilds them). Otherwise the data is damaged, which new keys cannot mend, and the
// operator is told so at once.
void Database::keys_or_data_damaged() {
  // Once the records are known damaged, every later report says so without reading them again
  // (a table paging over the damage would otherwise read the whole file at every key).
  if (records_damaged_ || !records_read()) {
    records_damaged_ = true;
    return session_.set_error(FILE_DAMAGED);
  }
  needs_rebuild_ = true;
  if (sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
}

// Runs one statement; SQL text holding more than one is refused unrun, so that no name spliced
// into it can ever add a statement of its own.
bool Database::exec(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
  if (rc == SQLITE_OK && tail && std::string_view(tail).find_first_not_of(" \t\n;") != std::string_view::npos) {
    sqlite3_finalize(st);
    session_.set_error(FILE_ERROR, "FILE ERROR: MORE THAN ONE STATEMENT");
    return false;
  }
  if (rc == SQLITE_OK && st) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    rc = sqlite3_finalize(st);
  }
  if (rc != SQLITE_OK) fail(rc);
  return rc == SQLITE_OK;
}

// Opens the connection without creating anything and takes the file's lock. The lock comes
// first: BEGIN EXCLUSIVE reads only the header, so another holder or a foreign file is found
// before anything is written.
bool Database::connect(const std::filesystem::path& file) {
  // One thread owns each connection (the program's; the sound thread never reads a file), so
  // SQLite's own mutexes, a few per cent of every read, are left out.
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    close();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  // The schema of a file is data from outside: none of its functions may run with the rights of
  // the program, and no statement may write the schema itself.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    session_.set_error(ACCESS_DENIED);
    close();
    return false;
  }
  register_key_order(db_);
  if (exec("PRAGMA locking_mode = EXCLUSIVE") && exec("BEGIN EXCLUSIVE")) return true;
  close();
  return false;
}

// The settings of a file that is ours, once its lock is held: WAL, every commit synced, and the
// memory map of reads as MMAP_BYTES says.
bool Database::settle() {
  return exec("PRAGMA journal_mode = WAL") && exec("PRAGMA synchronous = FULL") &&
         exec("PRAGMA mmap_size = " + std::to_string(MMAP_BYTES));
}

// Damage SQLite reports while the header and schema are read, or while the whole table is
// read to build the keys, lies in the data itself (a file cut short, garbage over its pages),
// which building the keys again cannot mend: it is reported as such.
void Database::damage_is_in_data() {
  if (session_.error_code() == KEYS_MUST_BE_REBUILT) session_.set_error(FILE_DAMAGED);
}

bool Database::open(const std::filesystem::path& file) {
  close();
  if (int code = inspect(file, linked_)) {
    session_.set_error(code);
    return false;
  }
  if (!connect(file) || !check_ours()) {
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    close();
    damage_is_in_data();
    return false;
  }
  needs_rebuild_ = !keys_match();
  if (!exec("COMMIT") || !settle()) {
    close();
    return false;
  }
  if (needs_rebuild_) {
    session_.set_error(KEYS_MUST_BE_REBUILT);
    return false;
  }
  session_.clear_error();
  return true;
}

// Creates the file, or builds in an existing regular file that holds no page (what an
// interrupted creation leaves); a file with anything in it, or behind a link, is never taken over.
bool Database::create(const std::filesystem::path& file) {
  close();
  int code = inspect(file, linked_);
  if (code != NO_ERROR && code != NO_DATA_FILE) {
    session_.set_error(code);
    return false;
  }
  int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
  if (fd < 0 && errno != EEXIST) {
    session_.set_error(missing_code(file, errno));
    return false;
  }
  bool made = fd >= 0;
  if (made) ::close(fd);
  if (!connect(file)) {
    // What is there is not a database: a file that holds something, never taken over. Any
    // other failure (access, lock, device) keeps its own cause.
    int failed = session_.error_code();
    if (!made && (failed == NOT_A_DATA_FILE || failed == KEYS_MUST_BE_REBUILT || failed == FILE_DAMAGED))
      session_.set_error(FILE_EXISTS);
    return false;
  }
  int refused = made ? NO_ERROR : !holds_nothing() ? FILE_EXISTS : linked_ ? LINKED_FILE_EMPTY : NO_ERROR;
  if (refused) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    close();
    session_.set_error(refused);
    return false;
  }
  // On failure the file is left as the rollback leaves it, empty, for the next create to build
  // in: removing it after the lock is gone could remove another program's file.
  bool ok = exec("PRAGMA application_id = " + std::to_string(APPLICATION_ID)) && exec(table_sql(def_, def_.name)) &&
            create_indexes() && exec("COMMIT") && settle();
  if (!ok) {
    close();
    return false;
  }
  os::sync_directory(file.parent_path());  // the new directory entry made durable
  needs_rebuild_ = false;
  session_.clear_error();
  return true;
}

void Database::close() {
  for (auto* s : statements_) sqlite3_finalize(s);
  statements_.clear();
  // SQLite removes the WAL by its name at close. Something else put there since open (a fifo,
  // a link) is not the file it wrote, so it is told to keep the WAL instead.
  const char* name = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
  if (name && *name && foreign_side_file(name)) {
    int keep = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  needs_rebuild_ = false;
  batch_depth_ = 0;
  lost_ = false;
  records_damaged_ = false;
  missing_fields_ = false;
}

// The file is one of ours: our application id and a table of this file's name with a column of
// the right kind for every field. A missing memo column is the missing memo store.
bool Database::check_ours() {
  sqlite3_stmt* st = nullptr;
  int id = 0;
  if (sqlite3_prepare_v2(db_, "PRAGMA application_id", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    id = sqlite3_column_int(st, 0);
  int rc = sqlite3_finalize(st);
  if (rc != SQLITE_OK) return fail(rc), false;
  if (id != APPLICATION_ID) {
    int code = !holds_nothing() ? NOT_A_DATA_FILE : linked_ ? LINKED_FILE_EMPTY : NO_DATA_FILE;
    return session_.set_error(code), false;
  }

  std::map<std::string, std::string> columns;  // name -> declared type
  std::string sql = "SELECT name, type FROM pragma_table_info(?1)";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errcode(db_)), false;
  sqlite3_bind_text(st, 1, def_.name.c_str(), -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW)
    columns[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
  rc = sqlite3_finalize(st);
  if (rc != SQLITE_OK) return fail(rc), false;

  auto has = [&](const std::string& name, const char* type) {
    auto it = columns.find(name);
    return it != columns.end() && it->second == type;
  };
  // A file of an older storage version may lack the columns of the fields added since, which
  // its rebuild adds (keys_match sends it there).
  bool fields_ok = has("RECNO", "INTEGER");
  const int version = storage_version();
  missing_fields_ = false;
  for (const auto& f : def_.fields) {
    bool added_since = f.since > version && !columns.contains(f.name);
    missing_fields_ = missing_fields_ || added_since;
    fields_ok = fields_ok && (added_since || has(f.name, f.type == FieldType::STRING ? "TEXT" : "INTEGER"));
  }
  if (!fields_ok) return session_.set_error(NOT_A_DATA_FILE), false;
  if (def_.memo_size && !has(def_.memo_name, "TEXT")) return session_.set_error(NO_MEMO_FILE), false;
  if (!only_our_schema()) return session_.set_error(FOREIGN_SCHEMA), false;
  return true;
}

// Nothing in the schema acts on the records but what the program made: no trigger and no view
// anywhere in the file, and the table exactly as created (a CHECK, a foreign key or a default
// added would refuse or change records behind the program's back). Indexes are the keys'
// business (keys_match).
bool Database::only_our_schema() {
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view') OR "
      "(type = 'table' AND name = ?1 AND sql IS NOT ?2)";
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errcode(db_)), false;
  std::string ours = table_sql(missing_fields_ ? def_of_version(def_, storage_version()) : def_, def_.name);
  sqlite3_bind_text(st, 1, def_.name.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 2, ours.c_str(), -1, SQLITE_STATIC);
  bool foreign = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
  int rc = sqlite3_finalize(st);
  if (rc != SQLITE_OK) return fail(rc), false;
  return !foreign;
}

// The database has no page at all: an empty file, or one whose creation was cut off and rolled
// back. It holds no data, so it counts as no data file and create may build in it. Asked under
// the lock, after SQLite has rolled back a hot journal (which truncates the file).
bool Database::holds_nothing() {
  struct stat st;
  return ::stat(sqlite3_db_filename(db_, "main"), &st) == 0 && st.st_size == 0;
}

// The indexes on the table are exactly the keys of the definition, as the SQL that made them,
// built in this version's key order.
bool Database::keys_match() {
  if (storage_version() != STORAGE_VERSION) return false;
  std::map<std::string, std::string> expected, found;
  for (const auto& k : def_.keys) expected[k.name] = index_sql(def_, k);
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL";
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return false;
  sqlite3_bind_text(st, 1, def_.name.c_str(), -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW)
    found[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
  sqlite3_finalize(st);
  return found == expected;
}

bool Database::drop_indexes() {
  std::vector<std::string> names;
  sqlite3_stmt* st = nullptr;
  const char* sql = "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL";
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return fail(sqlite3_errcode(db_)), false;
  sqlite3_bind_text(st, 1, def_.name.c_str(), -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const auto& n : names)
    if (!exec("DROP INDEX " + sql_name(n))) return false;
  return true;
}

// Removes the schema rows of the table's indexes alone, in one transaction; the schema is read
// again at the next statement.
bool Database::forget_indexes() {
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  sqlite3_stmt* st = nullptr;
  bool ok = exec("BEGIN") && exec("PRAGMA writable_schema = ON");
  if (ok) {
    ok = sqlite3_prepare_v2(db_, "DELETE FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?1", -1, &st, nullptr) ==
         SQLITE_OK;
    if (ok) sqlite3_bind_text(st, 1, def_.name.c_str(), -1, SQLITE_STATIC);
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    ok = ok && exec("PRAGMA schema_version = " + std::to_string(first_integer("PRAGMA schema_version") + 1));
  }
  ok = exec("PRAGMA writable_schema = OFF") && ok;
  ok = ok && exec("COMMIT");
  if (!ok && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  return ok || (fail(sqlite3_errcode(db_)), false);
}

// The keys, and the version that says in which key order they were built.
bool Database::create_indexes() {
  for (const auto& k : def_.keys)
    if (!exec(index_sql(def_, k))) {
      if (k.unique && session_.error_code() == DUPLICATE_KEY) name_duplicates(k);
      return false;
    }
  return exec("PRAGMA user_version = " + std::to_string(STORAGE_VERSION));
}

// A unique key that cannot be built because two records have one value of it (two values the
// key order now takes as one, such as two spellings of a name in another letter case): which
// key, and the first two such records, so that the operator can tell them apart.
void Database::name_duplicates(const KeyDef& key) {
  std::string components;
  for (int c : key.components) components += (components.empty() ? "" : ", ") + sql_name(def_.fields[c].name);
  std::string sql = "SELECT min(RECNO), max(RECNO) FROM " + sql_name(def_.name) + " GROUP BY " + components +
                    " HAVING count(*) > 1 LIMIT 1";
  sqlite3_stmt* st = nullptr;
  std::string which;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    which = " OF RECORDS " + std::to_string(sqlite3_column_int64(st, 0)) + " AND " +
            std::to_string(sqlite3_column_int64(st, 1));
  sqlite3_finalize(st);
  session_.set_error(DUPLICATE_KEY, std::string(error_text_of(DUPLICATE_KEY)) + ": " + key.name + which);
}

// The first column of the first row of a statement of the program's own (a PRAGMA), 0 when
// there is none.
int64_t Database::first_integer(const char* sql) {
  sqlite3_stmt* st = nullptr;
  int64_t value = 0;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return value;
}

int Database::storage_version() { return static_cast<int>(first_integer("PRAGMA user_version")); }

// Runs work that reads the whole table and builds the keys inside a savepoint, so that it is all
// or nothing, inside a batch or not.
bool Database::in_savepoint(bool (Database::*work)()) {
  if (!exec("SAVEPOINT whole_file")) return false;
  if ((this->*work)() && exec("RELEASE whole_file")) return true;
  // Outside a batch the savepoint is the whole transaction, which ROLLBACK ends even where a
  // RELEASE after ROLLBACK TO fails on damage; inside one, only the savepoint's work is undone.
  if (batch_depth_ == 0) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  } else {
    sqlite3_exec(db_, "ROLLBACK TO whole_file", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "RELEASE whole_file", nullptr, nullptr, nullptr);
  }
  damage_is_in_data();
  return false;
}

bool Database::rebuild_work() {
  return drop_indexes() && (!missing_fields_ || add_missing_fields()) && create_indexes();
}

// A file of an older storage version copied into a table of the program's form, its record
// numbers kept, the new fields empty: the table then reads exactly as one the program creates.
bool Database::add_missing_fields() {
  std::string copy = def_.name + "_PACK";
  std::string columns = "RECNO, " + column_list(def_of_version(def_, storage_version()));
  bool ok = exec(table_sql(def_, copy)) &&
            exec("INSERT INTO " + sql_name(copy) + " (" + columns + ") SELECT " + columns + " FROM " +
                 sql_name(def_.name)) &&
            exec("DROP TABLE " + sql_name(def_.name)) &&
            exec("ALTER TABLE " + sql_name(copy) + " RENAME TO " + sql_name(def_.name));
  return ok;
}

// Whole-file work that failed on damage while every record still reads: the damage is in a key
// whose pages cannot even be freed. The table's indexes are taken out of the schema without
// freeing their pages, VACUUM copies the file anew from the records alone (leaving those pages
// behind), and the work runs again on the copy.
bool Database::in_savepoint_past_damaged_keys(bool (Database::*work)()) {
  if (in_savepoint(work)) return true;
  if (session_.error_code() != FILE_DAMAGED || batch_depth_ > 0 || !records_read()) return false;
  for (auto* s : statements_) sqlite3_finalize(s);
  statements_.clear();
  return forget_indexes() && exec("VACUUM") && in_savepoint(work);
}

bool Database::rebuild_keys() {
  if (!in_savepoint_past_damaged_keys(&Database::rebuild_work)) return false;
  needs_rebuild_ = false;
  missing_fields_ = false;
  session_.clear_error();
  return true;
}

// Copies the live records in record order into a new table (numbered 1..n), replaces the old
// table with it and builds the keys on the packed data. The old keys go first and the old table
// before the new keys are built, so that each copy fills the pages the last one freed and the
// file does not grow beyond its old size.
bool Database::pack_work() {
  std::string packed = def_.name + "_PACK";
  std::string columns = column_list(def_);
  return drop_indexes() && exec(table_sql(def_, packed)) &&
         exec("INSERT INTO " + sql_name(packed) + " (" + columns + ") SELECT " + columns + " FROM " +
              sql_name(def_.name) + " ORDER BY RECNO") &&
         exec("DROP TABLE " + sql_name(def_.name)) &&
         exec("ALTER TABLE " + sql_name(packed) + " RENAME TO " + sql_name(def_.name)) && create_indexes();
}

// The share of the file's pages that are free, 0 when it cannot be told.
double Database::free_share() {
  int64_t pages = first_integer("PRAGMA page_count");
  return pages > 0 ? static_cast<double>(first_integer("PRAGMA freelist_count")) / static_cast<double>(pages) : 0;
}

bool Database::pack() {
  for (auto* s : statements_) sqlite3_finalize(s);
  statements_.clear();
  if (!in_savepoint_past_damaged_keys(&Database::pack_work)) return false;
  needs_rebuild_ = false;
  // Give the freed pages back to the file system, unless a batch is still open or they are a
  // small part of the file (later writes reuse them): VACUUM copies the whole file once more.
  // The packed records are already committed, and a VACUUM that fails (it needs room for a copy
  // of the file) changes nothing: the file stays packed, its free pages reused by later writes.
  // So the pack has succeeded, and reporting its error would say the records were not renumbered.
  if (sqlite3_get_autocommit(db_) && free_share() > kFreeShareKept)
    sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr);
  session_.clear_error();
  return true;
}

bool Database::begin() {
  if (batch_depth_ > 0) {
    ++batch_depth_;
    return !batch_lost() && (session_.clear_error(), true);
  }
  if (!exec("BEGIN IMMEDIATE")) return false;
  batch_depth_ = 1;
  lost_ = false;
  return session_.clear_error(), true;
}

// A lost batch commits nothing: every commit of it, inner or outer, reports what ended it.
bool Database::commit() {
  if (batch_depth_ == 0) return session_.clear_error(), true;
  bool lost = batch_lost();
  if (--batch_depth_ > 0) return !lost && (session_.clear_error(), true);
  lost_ = false;
  if (lost) return false;
  if (exec("COMMIT")) return session_.clear_error(), true;
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// After a lost batch there is nothing left to roll back: SQLite has undone all of it.
bool Database::rollback() {
  batch_depth_ = 0;
  lost_ = false;
  if (sqlite3_get_autocommit(db_) || exec("ROLLBACK")) return session_.clear_error(), true;
  return false;
}

template <class MakeSql>
sqlite3_stmt* Database::prepared(size_t slot, MakeSql make_sql) {
  if (statements_.empty()) statements_.resize(FILE_STATEMENTS + ORDER_STATEMENTS * (def_.keys.size() + 1));
  sqlite3_stmt*& st = statements_[slot];
  if (!st) {
    std::string sql = make_sql();
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
      fail(rc);
      st = nullptr;
      return nullptr;
    }
  }
  return st;
}

namespace {

std::string file_sql(const FileDef& def, int s, int) {
  switch (static_cast<Statement>(s)) {
    case Statement::INSERT: return insert_sql(def);
    case Statement::UPDATE: return update_sql(def);
    case Statement::DELETE: return "DELETE FROM " + sql_name(def.name) + " WHERE RECNO = ?1";
    case Statement::BY_RECNO:
      return "SELECT " + select_list(def) + " FROM " + sql_name(def.name) + " WHERE RECNO = ?1";
    case Statement::COUNT: return "SELECT count(*) FROM " + sql_name(def.name);
  }
  return {};
}

}  // namespace

sqlite3_stmt* Database::statement(Statement s) {
  return prepared(static_cast<size_t>(s), [&] { return file_sql(def_, static_cast<int>(s), 0); });
}

// An order's statements: the plain seeks, then their stepped forms, then the duplicate check.
size_t Database::seek_slot(int order, int index) const {
  return FILE_STATEMENTS + ORDER_STATEMENTS * static_cast<size_t>(order + 1) + static_cast<size_t>(index);
}

sqlite3_stmt* Database::seek_statement(int order, Seek seek, bool stepped) {
  int index = static_cast<int>(seek) + (stepped ? SEEKS : 0);
  return prepared(seek_slot(order, index), [&] {
    return seek_sql(def_, order, seek, stepped, stepped ? walk_fields_ : std::vector<bool>{});
  });
}

// The stepped forms are prepared again for the new choice; the callers have ended their walks.
void Database::choose_walk_fields(std::vector<bool> chosen) {
  if (chosen == walk_fields_) return;
  walk_fields_ = std::move(chosen);
  if (statements_.empty()) return;
  for (int order = RECORD_ORDER; order < static_cast<int>(def_.keys.size()); ++order)
    for (int seek = 0; seek < SEEKS; ++seek) {
      sqlite3_stmt*& st = statements_[seek_slot(order, SEEKS + seek)];
      sqlite3_finalize(st);
      st = nullptr;
    }
}

sqlite3_stmt* Database::duplicate_statement(int key) {
  return prepared(seek_slot(key, ORDER_STATEMENTS - 1), [&] { return duplicate_sql(def_, key); });
}

}  // namespace talvex::files
