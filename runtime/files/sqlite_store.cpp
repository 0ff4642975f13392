// The local store over Database: its prepared statements as cursors and writes.
#include "runtime/files/sqlite_store.h"

namespace talvex::files {
namespace {

// Binds the parameters of a seek: the key values, and the record number of the SAME_* and
// ENTRY_* seeks.
void bind_seek(sqlite3_stmt* st, Seek kind, const std::vector<Value>& values, int64_t recno) {
  if (kind == Seek::FIRST || kind == Seek::LAST) return;
  int param = bind_all(st, values);
  // This range test relies on the order of the Seek enumerators: the SAME_* and ENTRY_* kinds must
  // stay together, with EQUAL outside them. bind_all returns the next free parameter, which is 1
  // when values is empty, as in RECORD_ORDER.
  if (kind >= Seek::SAME_GE && kind <= Seek::ENTRY_LE) sqlite3_bind_int64(st, param, recno);
}

// A statement in use; resets it when done, so no read stays open between operations.
class Query {
 public:
  // A null statement is accepted: the query then tests false, and the reset at the end does
  // nothing.
  Query(Database& db, const FileDef& def, sqlite3_stmt* st) : cursor_(db, def) { cursor_.use(st); }
  ~Query() { cursor_.reset(); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  explicit operator bool() const { return cursor_.get() != nullptr; }
  sqlite3_stmt* get() const { return cursor_.get(); }
  Found step() { return cursor_.step(); }

 private:
  SqliteCursor cursor_;
};

}  // namespace

std::unique_ptr<Store> make_store(const FileDef& def, Session& session) {
  if (const StoreMaker* maker = session.stores())
    if (std::unique_ptr<Store> store = maker->make(def, session)) return store;
  return std::make_unique<SqliteStore>(def, session);
}

Found SqliteCursor::step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return Found::ROW;
  if (rc == SQLITE_DONE) return Found::NONE;
  db_.fail(rc);
  return Found::FAILED;
}

// Lets go of the statement without finalizing it, so it can be used again. A second reset finds
// null and returns.
void SqliteCursor::reset() {
  if (!st_) return;
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
  st_ = nullptr;
}

void SqliteCursor::decode_memo(std::string& member, size_t size) const {
  // Column 0 is RECNO and the fields follow, so with 3 fields the memo is column 4.
  decode_text(st_, static_cast<int>(def_.fields.size()) + 1, member, size);
}

void SqliteStore::close() {
  // Both cursors drop their statements while the database is still open, so a later reset has no
  // stale pointer to touch.
  walk_.reset();
  single_.reset();
  db_.close();
}

Cursor* SqliteStore::seek(int order, Seek kind, bool stepped, const std::vector<Value>& values, int64_t recno) {
  // Walks and single reads have separate cursors, so a single read leaves an open walk in place. A
  // new seek ends the previous read of its own kind, even if the seek then fails.
  SqliteCursor& cursor = stepped ? walk_ : single_;
  cursor.reset();
  sqlite3_stmt* st = db_.seek_statement(order, kind, stepped);
  if (!st) return nullptr;
  bind_seek(st, kind, values, recno);
  cursor.use(st);
  return &cursor;
}

Cursor* SqliteStore::by_number(int64_t recno) {
  single_.reset();
  sqlite3_stmt* st = db_.statement(Statement::BY_RECNO);
  if (!st) return nullptr;
  sqlite3_bind_int64(st, 1, recno);
  single_.use(st);
  return &single_;
}

// ROW means that another record holds the value, NONE that it is free.
Found SqliteStore::duplicate(int key, const std::vector<Value>& values, int64_t recno) {
  Query q(db_, def_, db_.duplicate_statement(key));
  if (!q) return Found::FAILED;
  sqlite3_bind_int64(q.get(), bind_all(q.get(), values), recno);
  return q.step();
}

bool SqliteStore::run(sqlite3_stmt* st) {
  Query q(db_, def_, st);
  // A write gives no rows, so reaching the end is its success. A null statement also comes out as
  // false, which lets the callers skip binding and still call run.
  return q && q.step() == Found::NONE;
}

bool SqliteStore::insert(const std::vector<Value>& values, int64_t& recno) {
  sqlite3_stmt* st = db_.statement(Statement::INSERT);
  if (st) bind_all(st, values);
  if (!run(st)) return false;
  recno = sqlite3_last_insert_rowid(db_.handle());
  return true;
}

Found SqliteStore::update(const std::vector<Value>& values, int64_t recno) {
  sqlite3_stmt* st = db_.statement(Statement::UPDATE);
  if (st) sqlite3_bind_int64(st, bind_all(st, values), recno);
  if (!run(st)) return Found::FAILED;
  // SQLite counts a matched row as changed even when its values are the same, so 0 means that no
  // record has this number.
  return sqlite3_changes(db_.handle()) == 0 ? Found::NONE : Found::ROW;
}

bool SqliteStore::remove(int64_t recno) {
  sqlite3_stmt* st = db_.statement(Statement::DELETE);
  if (st) sqlite3_bind_int64(st, 1, recno);
  // Removing a number that no record has still runs to its end and returns true.
  return run(st);
}

std::optional<int64_t> SqliteStore::count() {
  Query q(db_, def_, db_.statement(Statement::COUNT));
  if (!q || q.step() != Found::ROW) return std::nullopt;
  return sqlite3_column_int64(q.get(), 0);
}

}  // namespace talvex::files
