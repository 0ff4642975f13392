// The server store: one file of the shared log as a table on a PostgreSQL server.
//
// The table is named after the file: "RECNO" (bigint identity, the record number), one column
// per field named as the field (text for a STRING(n), holding what the SQLite store holds;
// integer for LONG and DECIMAL, smallint for SHORT and BYTE), the memo (text), then one sort-key
// column per key, "SORT_<key>" (bytea, sort_key.h), with a btree index "<file>_<key>" on it,
// unique for a unique key, and a trigger "<file>_NOTIFY" that tells the listening positions of
// every write (listener.h). The table's comment names the key order its sort keys were computed
// in ('TALVEX KEYS 3'). Each seek is one statement on a sort-key column (or on "RECNO" for
// record order): `WHERE k > $1 ORDER BY k LIMIT n`; a walk reads a page of rows at a time and
// goes on from the last one's key.
//
// Several positions write the same tables. Each row carries "ROW_VERSION" (bigint, 1 when added,
// one more at each update); the store remembers the version of each record it loaded into the
// buffer and updates or removes the record only if it is still that version, in the one
// statement: CHANGED_ELSEWHERE when another position changed it meanwhile, RECORD_NOT_FOUND when
// one removed it. Pack and rebuild, which rewrite the whole table, run only while no other
// position is connected to the database (OTHERS_CONNECTED).
#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "runtime/files/store.h"
#include "runtime/pgstore/connection.h"

namespace talvex::pgstore {

// Rows a walk fetches at once; a one-row seek fetches one. Its first fetch is what the caller
// expects to read (expect_walk, at most WALK_PAGE), else WALK_START: a table's keystroke starts
// a walk and reads its page (11 rows), or one row for a step, and no further.
constexpr int WALK_START = 16;
constexpr int WALK_PAGE = 32;

class PgStore;

// A seek's rows, fetched a page at a time; the current row read from the result in place.
class PgCursor final : public files::Cursor, public files::Row {
 public:
  PgCursor(PgStore& store, bool stepped) : store_(store), stepped_(stepped) {}
  // first: the rows of the first fetch of a walk.
  void start(int order, files::Seek kind, Params params, int first = WALK_START);

  files::Found step() override;
  const files::Row& row() const override { return *this; }
  bool row_ahead() const override { return started_ && row_ + 1 < PQntuples(page_.get()); }
  void reset() override;

  int64_t recno() const override { return integer_at(page_.get(), row_, 0); }
  int64_t version() const;
  void decode(int field, const files::FieldDef& def, const files::Slot& slot) const override;
  void decode_memo(std::string& member, size_t size) const override;
  files::Value value(int field) const override;

 private:
  bool fetch(const std::string& name, const std::function<std::string()>& sql, const Params& params);

  PgStore& store_;
  bool stepped_;
  int order_ = files::RECORD_ORDER;
  bool forward_ = true;
  files::Seek kind_{};
  Params params_;
  Result page_;
  int row_ = -1;
  int first_ = WALK_START;  // rows of the first fetch
  int limit_ = 0;           // of the last fetch
  bool started_ = false;
};

// The row versions of the records last loaded, by record number: the last kKept in the newer
// half, the kKept before them in the older, so that memory stays bounded however far a walk
// goes. 0: not known (checked no further).
//
// Beside them, the changes this session made itself: for each record it updated, the version its
// first update of a run was checked against and the version its last one made. A screen that put
// back the version it read before a screen over it changed the record (set_version) takes the
// version made here instead, since that change is this position's own, not another's.
class RowVersions {
 public:
  static constexpr size_t kKept = 1024;
  void note(int64_t recno, int64_t version);
  int64_t of(int64_t recno) const;
  void forget(int64_t recno);
  void clear();
  void wrote(int64_t recno, int64_t from, int64_t to);
  void put_back(int64_t recno, int64_t version);

 private:
  std::unordered_map<int64_t, int64_t> newer_, older_;
  std::unordered_map<int64_t, std::pair<int64_t, int64_t>> own_;  // first checked, last made
};

class PgStore final : public files::Store {
 public:
  PgStore(const files::FileDef& def, files::Session& session, std::string conninfo);

  bool open() override;
  bool create() override;
  bool rebuild_keys() override;
  bool pack() override;
  void close() override;
  bool is_open() const override { return open_; }
  bool needs_rebuild() const override { return needs_rebuild_; }

  bool begin(files::Batch kind) override;
  bool commit() override;
  bool rollback() override;
  bool batch_lost() override;

  files::Cursor* seek(int order, files::Seek kind, bool stepped, const std::vector<files::Value>& values,
                      int64_t recno) override;
  files::Cursor* by_number(int64_t recno) override;
  files::Found duplicate(int key, const std::vector<files::Value>& values, int64_t recno) override;
  bool entries_ordered() const override { return true; }
  void choose_walk_fields(std::vector<bool>) override {}  // a walk reads whole rows
  void expect_walk(int rows) override { expected_ = rows; }
  void loaded(const files::Row& row) override;
  int64_t version_of(int64_t recno) const override { return versions_.of(recno); }
  void set_version(int64_t recno, int64_t version) override { versions_.put_back(recno, version); }
  bool shared() const override { return true; }

  bool insert(const std::vector<files::Value>& values, int64_t& recno) override;
  files::Found update(const std::vector<files::Value>& values, int64_t recno) override;
  bool remove(int64_t recno) override;
  std::optional<int64_t> count() override;

 private:
  friend class PgCursor;
  // A statement of this file; a failure inside a batch loses the batch (the server has ended it).
  Result run(const std::string& name, const std::string& sql, const Params& params);
  Result run(const std::string& name, const std::function<std::string()>& sql, const Params& params);
  void note_failure();
  bool gone_or_changed(int64_t recno, int64_t loaded, bool there);
  Result about_table(const std::string& name, const std::string& sql);
  bool check_table();
  bool keys_match();
  bool in_transaction(bool (PgStore::*work)());
  bool rebuild_work();
  bool pack_work();
  bool create_indexes();
  bool notify_on_writes();
  bool notifies();
  std::string notify_trigger() const { return def_.name + "_NOTIFY"; }
  bool alone();
  bool lock_file(bool for_the_transaction);
  void unlock_file();
  bool end_batch(const char* sql);
  int version_column() const { return 1 + static_cast<int>(def_.fields.size()) + (def_.memo_size ? 1 : 0); }
  std::string table() const { return quoted(def_.name); }
  std::string sort_column(int order) const;
  std::string select_list(int order) const;
  std::string seek_sql(int order, files::Seek kind, int limit) const;
  std::string continue_sql(int order, bool forward) const;
  Params record_params(const std::vector<files::Value>& values) const;
  std::string key_of(int key, const std::vector<files::Value>& record) const;

  const files::FileDef& def_;
  files::Session& session_;
  std::string conninfo_;
  Connection conn_;
  bool open_ = false;
  bool needs_rebuild_ = false;
  bool versioned_ = true;  // the table has its "ROW_VERSION" (one of an earlier build gets it at rebuild)
  RowVersions versions_;
  bool locked_ = false;  // the file's lock of an EXCLUSIVE batch, held until the batch ends
  int depth_ = 0;
  bool lost_ = false;
  int lost_code_ = 0;
  std::string lost_text_;
  int expected_ = 0;  // the rows the next walk is to read (expect_walk); 0: not known
  PgCursor walk_{*this, true}, single_{*this, false};
};

}  // namespace talvex::pgstore
