// The local store: one SQLite database per data file, DBDATA/<NAME>.DAT (database.h).
#pragma once
#include "runtime/files/database.h"
#include "runtime/files/store.h"

namespace talvex::files {

// A prepared statement of the database as a cursor, its current row read from the statement.
class SqliteCursor final : public Cursor, public Row {
 public:
  SqliteCursor(Database& db, const FileDef& def) : db_(db), def_(def) {}
  void use(sqlite3_stmt* st) { st_ = st; }
  sqlite3_stmt* get() const { return st_; }

  Found step() override;
  const Row& row() const override { return *this; }
  void reset() override;

  int64_t recno() const override { return sqlite3_column_int64(st_, 0); }
  void decode(int field, const FieldDef& def, const Slot& slot) const override {
    files::decode(def, slot, st_, field + 1);
  }
  void decode_memo(std::string& member, size_t size) const override;
  Value value(int field) const override { return column_value(st_, field + 1); }

 private:
  Database& db_;
  const FileDef& def_;
  sqlite3_stmt* st_ = nullptr;
};

class SqliteStore final : public Store {
 public:
  SqliteStore(const FileDef& def, Session& session) : def_(def), session_(session), db_(def, session) {}

  bool open() override { return db_.open(file()); }
  bool create() override { return db_.create(file()); }
  bool rebuild_keys() override { return db_.rebuild_keys(); }
  bool pack() override { return db_.pack(); }
  void close() override;
  bool is_open() const override { return db_.is_open(); }
  bool needs_rebuild() const override { return db_.needs_rebuild(); }

  bool begin(Batch) override { return db_.begin(); }  // the file is held alone: every batch is all three
  bool commit() override { return db_.commit(); }
  bool rollback() override { return db_.rollback(); }
  bool batch_lost() override { return db_.batch_lost(); }
  LocalConnection local_connection() override { return {db_.handle(), db_.in_batch()}; }

  Cursor* seek(int order, Seek kind, bool stepped, const std::vector<Value>& values, int64_t recno) override;
  Cursor* by_number(int64_t recno) override;
  Found duplicate(int key, const std::vector<Value>& values, int64_t recno) override;
  void choose_walk_fields(std::vector<bool> chosen) override { db_.choose_walk_fields(std::move(chosen)); }

  bool insert(const std::vector<Value>& values, int64_t& recno) override;
  Found update(const std::vector<Value>& values, int64_t recno) override;
  bool remove(int64_t recno) override;
  std::optional<int64_t> count() override;

 private:
  std::filesystem::path file() const { return session_.root() / "DBDATA" / (def_.name + ".DAT"); }
  // Runs a write statement to its end; false on failure (error set).
  bool run(sqlite3_stmt* st);

  const FileDef& def_;
  Session& session_;
  Database db_;
  SqliteCursor walk_{db_, def_}, single_{db_, def_};
};

}  // namespace talvex::files
