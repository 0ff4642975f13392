#include "runtime/pgstore/pg_store.h"

#include <algorithm>
#include <map>
#include <utility>

#include "runtime/files/schema.h"
#include "runtime/pgstore/listener.h"
#include "runtime/pgstore/sort_key.h"

namespace talvex::pgstore {
namespace {

using files::Found;
using files::Seek;

// The row version of every table: 1 when a record is added, one more at each update.
const std::string kVersionColumn = "\"ROW_VERSION\" bigint NOT NULL DEFAULT 1";

// 'TALVEX KEYS <storage version>': the key order the sort keys of a table were computed in.
const std::string kKeysComment = "TALVEX KEYS " + std::to_string(files::STORAGE_VERSION);

// The trigger function every shared table calls (pg_notify of the channel, the table's name).
constexpr const char* kNotifyFunction = "talvex_notify";

bool is_text(const files::FieldDef& f) { return f.type == files::FieldType::STRING; }

Type type_of(const files::FieldDef& f) {
  switch (f.type) {
    case files::FieldType::STRING: return Type::TEXT;
    case files::FieldType::SHORT:
    case files::FieldType::BYTE: return Type::INT2;
    case files::FieldType::LONG:
    case files::FieldType::DECIMAL: break;
  }
  return Type::INT4;
}

const char* sql_type(const files::FieldDef& f) {
  switch (type_of(f)) {
    case Type::TEXT: return "text";
    case Type::INT2: return "smallint";
    default: return "integer";
  }
}

std::string param(int n) { return "$" + std::to_string(n); }

bool forward_seek(Seek kind) {
  switch (kind) {
    case Seek::LAST: case Seek::KEY_LE: case Seek::KEY_LT: case Seek::SAME_LE: case Seek::SAME_LT: case Seek::ENTRY_LE:
      return false;
    default: return true;
  }
}

// A field of a row as its stored value.
files::Value value_at(const files::FieldDef& f, const PGresult* r, int row, int col) {
  if (is_text(f)) return std::string(bytes_at(r, row, col));
  return integer_at(r, row, col);
}

}  // namespace

// --- The cursor.

void PgCursor::start(int order, Seek kind, Params params, int first) {
  reset();
  order_ = order;
  kind_ = kind;
  first_ = stepped_ ? first : 1;
  forward_ = forward_seek(kind);
  params_ = std::move(params);
}

bool PgCursor::fetch(const std::string& name, const std::function<std::string()>& sql, const Params& params) {
  page_ = store_.run(name, sql, params);
  row_ = 0;
  return page_ != nullptr;
}

// The first page from the seek, the following ones from the last row's key; the walk runs out
// where a page comes back short.
Found PgCursor::step() {
  std::string slot = std::to_string(order_ + 1);
  if (!started_) {
    started_ = true;
    limit_ = first_;
    std::string name = "seek_" + slot + "_" + std::to_string(static_cast<int>(kind_)) +
                       (stepped_ ? "_w" + std::to_string(limit_) : "");
    if (!fetch(name, [this] { return store_.seek_sql(order_, kind_, limit_); }, params_)) return Found::FAILED;
  } else if (++row_ >= PQntuples(page_.get())) {
    if (!stepped_ || PQntuples(page_.get()) < limit_) return Found::NONE;
    limit_ = WALK_PAGE;
    int last = PQntuples(page_.get()) - 1, key_col = PQnfields(page_.get()) - 1;
    Params next;
    if (order_ == files::RECORD_ORDER) next.integer(integer_at(page_.get(), last, 0), Type::INT8);
    else next.bytes(std::string(bytes_at(page_.get(), last, key_col)));
    if (!fetch("next_" + slot + (forward_ ? "_f" : "_b"), [this] { return store_.continue_sql(order_, forward_); }, next))
      return Found::FAILED;
  }
  return row_ < PQntuples(page_.get()) ? Found::ROW : Found::NONE;
}

void PgCursor::reset() {
  page_.reset();
  row_ = -1;
  started_ = false;
}

void PgCursor::decode(int field, const files::FieldDef& def, const files::Slot& slot) const {
  if (is_text(def)) files::decode_text(bytes_at(page_.get(), row_, field + 1), std::get<text::FixedText*>(slot)->storage(), def.size);
  else files::decode_integer(slot, integer_at(page_.get(), row_, field + 1));
}

void PgCursor::decode_memo(std::string& member, size_t size) const {
  files::decode_text(bytes_at(page_.get(), row_, static_cast<int>(store_.def_.fields.size()) + 1), member, size);
}

int64_t PgCursor::version() const { return integer_at(page_.get(), row_, store_.version_column()); }

files::Value PgCursor::value(int field) const {
  return value_at(store_.def_.fields[static_cast<size_t>(field)], page_.get(), row_, field + 1);
}

// --- The row versions.

void RowVersions::note(int64_t recno, int64_t version) {
  if (newer_.size() >= kKept && !newer_.count(recno)) older_ = std::move(newer_), newer_.clear();
  newer_[recno] = version;
  older_.erase(recno);
}

int64_t RowVersions::of(int64_t recno) const {
  for (const auto* half : {&newer_, &older_}) {
    auto it = half->find(recno);
    if (it != half->end()) return it->second;
  }
  return 0;
}

void RowVersions::forget(int64_t recno) {
  newer_.erase(recno);
  older_.erase(recno);
  own_.erase(recno);
}

void RowVersions::clear() {
  newer_.clear();
  older_.clear();
  own_.clear();
}

void RowVersions::wrote(int64_t recno, int64_t from, int64_t to) {
  note(recno, to);
  auto it = own_.find(recno);
  if (it != own_.end() && it->second.second == from) it->second.second = to;  // the run goes on
  else {
    if (own_.size() >= kKept) own_.clear();
    own_[recno] = {from, to};
  }
}

void RowVersions::put_back(int64_t recno, int64_t version) {
  auto it = own_.find(recno);
  note(recno, it != own_.end() && it->second.first == version ? it->second.second : version);
}

// --- The store.

PgStore::PgStore(const files::FileDef& def, files::Session& session, std::string conninfo)
    : def_(def), session_(session), conninfo_(std::move(conninfo)), conn_(session) {}

void PgStore::note_failure() {
  if (depth_ > 0 && !lost_) {
    lost_ = true;
    lost_code_ = session_.error_code();
    lost_text_ = session_.error_text();
  }
}

Result PgStore::run(const std::string& name, const std::string& sql, const Params& params) {
  return run(name, [&sql] { return sql; }, params);
}

Result PgStore::run(const std::string& name, const std::function<std::string()>& sql, const Params& params) {
  Result r = conn_.run(name, sql, params);
  if (!r) note_failure();
  return r;
}

std::string PgStore::sort_column(int order) const {
  return order == files::RECORD_ORDER ? "\"RECNO\"" : quoted("SORT_" + def_.keys[static_cast<size_t>(order)].name);
}

// "RECNO", the fields, the memo, the row version; along a key, its sort key last.
std::string PgStore::select_list(int order) const {
  std::string out = "\"RECNO\"";
  for (const auto& f : def_.fields) out += ", " + quoted(f.name);
  if (def_.memo_size) out += ", " + quoted(def_.memo_name);
  out += ", \"ROW_VERSION\"";
  if (order != files::RECORD_ORDER) out += ", " + sort_column(order);
  return out;
}

// One seek on the order's sort key ($1; $2 the record number of ENTRY_*, the upper bound of
// EQUAL). SAME_* compare whole entries, so they reach the values beyond as well.
std::string PgStore::seek_sql(int order, Seek kind, int limit) const {
  std::string k = sort_column(order), where;
  switch (kind) {
    case Seek::FIRST: case Seek::LAST: break;
    case Seek::KEY_GE: case Seek::SAME_GE: where = k + " >= $1"; break;
    case Seek::KEY_GT: case Seek::SAME_GT: where = k + " > $1"; break;
    case Seek::KEY_LE: case Seek::SAME_LE: where = k + " <= $1"; break;
    case Seek::KEY_LT: case Seek::SAME_LT: where = k + " < $1"; break;
    case Seek::ENTRY_GE: where = k + " >= $1 AND NOT (" + k + " = $1 AND \"RECNO\" < $2)"; break;
    case Seek::ENTRY_LE: where = k + " <= $1 AND NOT (" + k + " = $1 AND \"RECNO\" > $2)"; break;
    case Seek::EQUAL: where = k + " >= $1 AND " + k + " <= $2"; break;
  }
  return "SELECT " + select_list(order) + " FROM " + table() + (where.empty() ? "" : " WHERE " + where) +
         " ORDER BY " + k + (forward_seek(kind) ? "" : " DESC") + " LIMIT " + std::to_string(limit);
}

std::string PgStore::continue_sql(int order, bool forward) const {
  std::string k = sort_column(order);
  return "SELECT " + select_list(order) + " FROM " + table() + " WHERE " + k + (forward ? " > $1" : " < $1") +
         " ORDER BY " + k + (forward ? "" : " DESC") + " LIMIT " + std::to_string(WALK_PAGE);
}

files::Cursor* PgStore::seek(int order, Seek kind, bool stepped, const std::vector<files::Value>& values,
                             int64_t recno) {
  PgCursor& cursor = stepped ? walk_ : single_;
  Params params;
  if (kind != Seek::FIRST && kind != Seek::LAST) {
    if (order == files::RECORD_ORDER) {
      params.integer(recno, Type::INT8);
    } else {
      bool with_recno = !def_.keys[static_cast<size_t>(order)].unique;
      std::string base = key_bytes(values), lo = base, hi = base, at = base;
      if (with_recno) {
        lo.append(RECORD_NUMBER_BYTES, '\0');
        hi.append(RECORD_NUMBER_BYTES, '\xFF');
        append_record_number(at, recno);
      }
      switch (kind) {
        case Seek::KEY_GE: case Seek::KEY_LT: params.bytes(lo); break;
        case Seek::KEY_GT: case Seek::KEY_LE: params.bytes(hi); break;
        case Seek::EQUAL: params.bytes(lo).bytes(hi); break;
        case Seek::ENTRY_GE: case Seek::ENTRY_LE: params.bytes(at).integer(recno, Type::INT8); break;
        default: params.bytes(at); break;
      }
    }
  }
  int expected = std::exchange(expected_, 0);
  cursor.start(order, kind, std::move(params), expected > 0 ? std::min(expected, WALK_PAGE) : WALK_START);
  return &cursor;
}

files::Cursor* PgStore::by_number(int64_t recno) {
  Params params;
  params.integer(recno, Type::INT8).integer(recno, Type::INT8);
  single_.start(files::RECORD_ORDER, Seek::EQUAL, std::move(params));
  return &single_;
}

files::Found PgStore::duplicate(int key, const std::vector<files::Value>& values, int64_t recno) {
  Params params;
  params.bytes(key_bytes(values)).integer(recno, Type::INT8);
  std::string k = sort_column(key);
  Result r = run("dup_" + std::to_string(key), "SELECT 1 FROM " + table() + " WHERE " + k + " = $1 AND \"RECNO\" <> $2 LIMIT 1",
                 params);
  if (!r) return Found::FAILED;
  return PQntuples(r.get()) > 0 ? Found::ROW : Found::NONE;
}

// The sort key of a key from a record's values (the fields in order): the components, without
// the record number, which the statements add for the keys that carry it.
std::string PgStore::key_of(int key, const std::vector<files::Value>& record) const {
  std::vector<files::Value> components;
  for (int c : def_.keys[static_cast<size_t>(key)].components) components.push_back(record[static_cast<size_t>(c)]);
  return key_bytes(components);
}

// The fields, the memo, then each key's sort key (without the record number).
Params PgStore::record_params(const std::vector<files::Value>& values) const {
  Params params;
  for (size_t i = 0; i < def_.fields.size(); ++i) {
    const files::FieldDef& f = def_.fields[i];
    if (is_text(f)) params.text(std::get<std::string>(values[i]));
    else params.integer(std::get<int64_t>(values[i]), type_of(f));
  }
  if (def_.memo_size) params.text(std::get<std::string>(values[def_.fields.size()]));
  for (size_t k = 0; k < def_.keys.size(); ++k) params.bytes(key_of(static_cast<int>(k), values));
  return params;
}

namespace {

// "$n" for a key's sort key, with the record number appended for a key that carries it.
std::string key_term(const files::KeyDef& key, int n, const std::string& recno) {
  return key.unique ? param(n) : param(n) + " || int8send(" + recno + ")";
}

}  // namespace

bool PgStore::insert(const std::vector<files::Value>& values, int64_t& recno) {
  std::string names = "\"RECNO\"", terms = "n.r";
  int n = 1;
  for (const auto& f : def_.fields) names += ", " + quoted(f.name), terms += ", " + param(n++);
  if (def_.memo_size) names += ", " + quoted(def_.memo_name), terms += ", " + param(n++);
  for (size_t k = 0; k < def_.keys.size(); ++k)
    names += ", " + sort_column(static_cast<int>(k)), terms += ", " + key_term(def_.keys[k], n++, "n.r");
  // Past the highest record too: a batch rolled back after a pack leaves the sequence behind the
  // numbers it restored (a sequence is not rolled back).
  std::string sql = "WITH n AS (SELECT greatest(nextval(pg_get_serial_sequence(" + literal(table()) +
                    ", 'RECNO')), (SELECT coalesce(max(\"RECNO\"), 0) + 1 FROM " + table() + ")) AS r) INSERT INTO " + table() + " (" + names + ") SELECT " + terms +
                    " FROM n ON CONFLICT DO NOTHING RETURNING \"RECNO\", \"ROW_VERSION\"";
  Result r = run("insert", sql, record_params(values));
  if (!r) return false;
  if (PQntuples(r.get()) == 0) {  // a unique key refused it, the file unchanged
    session_.set_error(files::DUPLICATE_KEY);
    return false;
  }
  recno = integer_at(r.get(), 0, 0);
  versions_.note(recno, integer_at(r.get(), 0, 1));
  return true;
}

void PgStore::loaded(const files::Row& row) {
  const auto& cursor = static_cast<const PgCursor&>(row);  // the rows this store gives are its cursors
  versions_.note(cursor.recno(), cursor.version());
}

// One statement: the record updated unless another record holds a value of one of its unique
// keys, or it is no longer the version loaded (0: none known, not checked); which it was comes
// back, so no unique violation ends a batch.
files::Found PgStore::update(const std::vector<files::Value>& values, int64_t recno) {
  Params params = record_params(values);
  int r_param = params.size() + 1;
  int64_t loaded = versions_.of(recno);
  params.integer(recno, Type::INT8).integer(loaded, Type::INT8);
  std::string rp = param(r_param), vp = param(r_param + 1), sets, clash;
  int n = 1;
  for (const auto& f : def_.fields) sets += (sets.empty() ? "" : ", ") + quoted(f.name) + " = " + param(n++);
  if (def_.memo_size) sets += ", " + quoted(def_.memo_name) + " = " + param(n++);
  for (size_t k = 0; k < def_.keys.size(); ++k) {
    const files::KeyDef& key = def_.keys[k];
    if (key.unique) clash += (clash.empty() ? "" : " OR ") + sort_column(static_cast<int>(k)) + " = " + param(n);
    sets += ", " + sort_column(static_cast<int>(k)) + " = " + key_term(key, n++, "\"RECNO\"");
  }
  std::string dup = clash.empty() ? "SELECT 1 WHERE false"
                                  : "SELECT 1 FROM " + table() + " WHERE \"RECNO\" <> " + rp + " AND (" + clash +
                                        ") AND EXISTS (SELECT 1 FROM " + table() + " WHERE \"RECNO\" = " + rp + ") LIMIT 1";
  std::string sql = "WITH dup AS (" + dup + "), upd AS (UPDATE " + table() + " SET " + sets +
                    ", \"ROW_VERSION\" = \"ROW_VERSION\" + 1 WHERE \"RECNO\" = " + rp + " AND (" + vp +
                    " = 0 OR \"ROW_VERSION\" = " + vp + ") AND NOT EXISTS (SELECT 1 FROM dup) RETURNING \"ROW_VERSION\") "
                    "SELECT coalesce((SELECT \"ROW_VERSION\" FROM upd), 0), EXISTS (SELECT 1 FROM dup), "
                    "EXISTS (SELECT 1 FROM " + table() + " WHERE \"RECNO\" = " + rp + ")";
  Result r = run("update", sql, params);
  if (!r) return Found::FAILED;
  if (int64_t now = integer_at(r.get(), 0, 0)) return versions_.wrote(recno, loaded, now), Found::ROW;
  if (integer_at(r.get(), 0, 1)) return session_.set_error(files::DUPLICATE_KEY), Found::FAILED;
  return gone_or_changed(recno, loaded, integer_at(r.get(), 0, 2) != 0) ? Found::FAILED : Found::NONE;
}

// A write of a record that is not the version loaded, or no longer there, refused (true, the
// error set); false: none was loaded, so there was nothing to check.
bool PgStore::gone_or_changed(int64_t recno, int64_t loaded, bool there) {
  if (there) return session_.set_error(files::CHANGED_ELSEWHERE), true;
  if (loaded == 0) return false;
  versions_.forget(recno);
  return session_.set_error(files::RECORD_NOT_FOUND), true;
}

bool PgStore::remove(int64_t recno) {
  Params params;
  int64_t loaded = versions_.of(recno);
  params.integer(recno, Type::INT8).integer(loaded, Type::INT8);
  Result r = run("delete", "WITH del AS (DELETE FROM " + table() +
                               " WHERE \"RECNO\" = $1 AND ($2 = 0 OR \"ROW_VERSION\" = $2) RETURNING 1) "
                               "SELECT EXISTS (SELECT 1 FROM del), EXISTS (SELECT 1 FROM " + table() + " WHERE \"RECNO\" = $1)",
                 params);
  if (!r) return false;
  if (integer_at(r.get(), 0, 0)) return versions_.forget(recno), true;
  return !gone_or_changed(recno, loaded, integer_at(r.get(), 0, 1) != 0);
}

std::optional<int64_t> PgStore::count() {
  Result r = run("count", "SELECT count(*) FROM " + table(), Params());
  if (!r || PQntuples(r.get()) != 1) return std::nullopt;
  return integer_at(r.get(), 0, 0);
}

// --- The whole file.

// A query of the server's catalogue about this file's table ($1, its quoted name).
Result PgStore::about_table(const std::string& name, const std::string& sql) {
  Params params;
  params.text(table());
  return conn_.run(name, sql, params);
}

// The table is there and has the columns of the file's fields, of their types.
bool PgStore::check_table() {
  Result r = about_table("columns",
                       "SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                       "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped");
  if (!r) return false;
  if (PQntuples(r.get()) == 0) return session_.set_error(files::NO_DATA_FILE), false;
  std::map<std::string, std::string, std::less<>> columns;
  for (int i = 0; i < PQntuples(r.get()); ++i) columns[std::string(bytes_at(r.get(), i, 0))] = bytes_at(r.get(), i, 1);
  auto has = [&](const std::string& column, const char* type) {
    auto it = columns.find(column);
    return it != columns.end() && it->second == type;
  };
  bool fields_ok = has("RECNO", "bigint");
  for (const auto& f : def_.fields) fields_ok = fields_ok && has(f.name, sql_type(f));
  versioned_ = columns.count("ROW_VERSION") > 0;
  if (versioned_ && !has("ROW_VERSION", "bigint")) fields_ok = false;
  if (!fields_ok) return session_.set_error(files::NOT_A_DATA_FILE), false;
  if (def_.memo_size && !has(def_.memo_name, "text")) return session_.set_error(files::NO_MEMO_FILE), false;
  return true;
}

// The table's indexes besides its primary key are exactly one per key, on its sort-key column,
// unique for a unique key, and the sort keys were computed in this version's key order.
bool PgStore::keys_match() {
  Result r = about_table("indexes",
                       "SELECT c.relname, i.indisunique::int, coalesce(a.attname, ''), i.indnatts, "
                       "coalesce(obj_description(i.indrelid, 'pg_class'), '') "
                       "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                       "LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
                       "WHERE i.indrelid = to_regclass($1) AND NOT i.indisprimary");
  if (!r) return false;
  std::map<std::string, std::string> expected, found;
  for (size_t k = 0; k < def_.keys.size(); ++k)
    expected[def_.name + "_" + def_.keys[k].name] =
        std::string(def_.keys[k].unique ? "U" : "D") + "SORT_" + def_.keys[k].name + "|1|" + kKeysComment;
  for (int i = 0; i < PQntuples(r.get()); ++i)
    found[std::string(bytes_at(r.get(), i, 0))] = std::string(integer_at(r.get(), i, 1) ? "U" : "D") +
                                                  std::string(bytes_at(r.get(), i, 2)) + "|" +
                                                  std::to_string(integer_at(r.get(), i, 3)) + "|" +
                                                  std::string(bytes_at(r.get(), i, 4));
  return found == expected;
}

bool PgStore::open() {
  close();
  if (!conn_.connect(conninfo_) || !check_table()) {
    conn_.close();
    return false;
  }
  open_ = true;
  needs_rebuild_ = !versioned_ || !keys_match() || !notifies();
  if (needs_rebuild_) return session_.set_error(files::KEYS_MUST_BE_REBUILT), false;
  session_.clear_error();
  return true;
}

bool PgStore::create_indexes() {
  for (size_t k = 0; k < def_.keys.size(); ++k) {
    const files::KeyDef& key = def_.keys[k];
    std::string column = sort_column(static_cast<int>(k));
    if (key.unique) {  // two records of one value: which key, and the first two such records
      Result r = conn_.run("twins_" + std::to_string(k),
                           "SELECT min(\"RECNO\"), max(\"RECNO\") FROM " + table() + " GROUP BY " + column +
                               " HAVING count(*) > 1 LIMIT 1",
                           Params());
      if (!r) return false;
      if (PQntuples(r.get()) > 0)
        return session_.set_error(files::DUPLICATE_KEY, std::string(files::error_text_of(files::DUPLICATE_KEY)) + ": " +
                                                            key.name + " OF RECORDS " +
                                                            std::to_string(integer_at(r.get(), 0, 0)) + " AND " +
                                                            std::to_string(integer_at(r.get(), 0, 1))),
               false;
    }
    if (!conn_.exec(std::string("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX " +
                    quoted(def_.name + "_" + key.name) + " ON " + table() + " (" + column + ")"))
      return false;
  }
  return notify_on_writes() && conn_.exec("COMMENT ON TABLE " + table() + " IS " + literal(kKeysComment));
}

// Every statement that writes the table tells the listening positions at its commit (the
// server's NOTIFY is transactional, and one table named twice in a transaction is told once):
// a trigger per statement, so that a write costs no round trip more.
bool PgStore::notify_on_writes() {
  return conn_.exec(std::string("CREATE OR REPLACE FUNCTION ") + kNotifyFunction +
                    "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_notify(" + literal(kChannel) +
                    ", TG_TABLE_NAME); RETURN NULL; END $$") &&
         conn_.exec("CREATE OR REPLACE TRIGGER " + quoted(notify_trigger()) + " AFTER INSERT OR UPDATE OR DELETE ON " +
                    table() + " FOR EACH STATEMENT EXECUTE FUNCTION " + kNotifyFunction + "()");
}

// The table's own trigger is there: one of this name, on every write, calling the function.
bool PgStore::notifies() {
  Params params;
  params.text(table()).text(notify_trigger());
  Result r = conn_.run("notify_trigger",
                       "SELECT count(*) FROM pg_trigger t JOIN pg_proc f ON f.oid = t.tgfoid "
                       "WHERE t.tgrelid = to_regclass($1) AND t.tgname = $2 AND f.proname = '" +
                           std::string(kNotifyFunction) + "' AND NOT t.tgisinternal",
                       params);
  return r && PQntuples(r.get()) == 1 && integer_at(r.get(), 0, 0) == 1;
}

bool PgStore::create() {
  close();
  if (!conn_.connect(conninfo_)) return false;
  std::string sql = "CREATE TABLE " + table() + " (\"RECNO\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
  for (const auto& f : def_.fields)
    sql += ", " + quoted(f.name) + " " + sql_type(f) + (is_text(f) ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0");
  if (def_.memo_size) sql += ", " + quoted(def_.memo_name) + " text NOT NULL DEFAULT ''";
  sql += ", " + kVersionColumn;
  for (size_t k = 0; k < def_.keys.size(); ++k) sql += ", " + sort_column(static_cast<int>(k)) + " bytea NOT NULL";
  sql += ")";
  // A table that is there already (made by another position, or holding a log) is never taken over.
  bool made = conn_.exec("BEGIN") && conn_.exec(sql) && create_indexes() && conn_.exec("COMMIT");
  if (!made) {
    int code = session_.error_code();
    std::string text = session_.error_text();
    conn_.exec("ROLLBACK");
    session_.set_error(code, text);
    conn_.close();
    return false;
  }
  open_ = true;
  needs_rebuild_ = false;
  versioned_ = true;
  session_.clear_error();
  return true;
}

// Whole-file work in one transaction, or in a savepoint inside a batch: all or nothing.
bool PgStore::in_transaction(bool (PgStore::*work)()) {
  bool outer = depth_ == 0;
  if (!conn_.exec(outer ? "BEGIN" : "SAVEPOINT whole_file")) return note_failure(), false;
  if ((this->*work)() && conn_.exec(outer ? "COMMIT" : "RELEASE whole_file")) return true;
  int code = session_.error_code();
  std::string text = session_.error_text();
  bool undone = conn_.exec(outer ? "ROLLBACK" : "ROLLBACK TO whole_file") &&
                (outer || conn_.exec("RELEASE whole_file"));
  session_.set_error(code, text);
  if (!undone) note_failure();
  return false;
}

// Every sort key computed again from the records, and the indexes built anew.
bool PgStore::rebuild_work() {
  if (!conn_.exec("ALTER TABLE " + table() + " ADD COLUMN IF NOT EXISTS " + kVersionColumn)) return false;
  for (size_t k = 0; k < def_.keys.size(); ++k)
    if (!conn_.exec("ALTER TABLE " + table() + " ADD COLUMN IF NOT EXISTS " + sort_column(static_cast<int>(k)) + " bytea"))
      return false;
  Result indexes = about_table("own_indexes",
                             "SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                             "WHERE i.indrelid = to_regclass($1) AND NOT i.indisprimary");
  if (!indexes) return false;
  for (int i = 0; i < PQntuples(indexes.get()); ++i)
    if (!conn_.exec("DROP INDEX " + quoted(std::string(bytes_at(indexes.get(), i, 0))))) return false;
  if (def_.keys.empty()) return create_indexes();
  Result rows = conn_.run("all_rows", "SELECT " + select_list(files::RECORD_ORDER) + " FROM " + table(), Params());
  if (!rows) return false;
  std::string sets;
  int n = 1;
  for (size_t k = 0; k < def_.keys.size(); ++k)
    sets += (sets.empty() ? "" : ", ") + sort_column(static_cast<int>(k)) + " = " + key_term(def_.keys[k], n++, "\"RECNO\"");
  std::string rekey = "UPDATE " + table() + " SET " + sets + " WHERE \"RECNO\" = " + param(n);
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    std::vector<files::Value> record;
    for (size_t i = 0; i < def_.fields.size(); ++i)
      record.push_back(value_at(def_.fields[i], rows.get(), row, static_cast<int>(i) + 1));
    Params params;
    for (size_t k = 0; k < def_.keys.size(); ++k) params.bytes(key_of(static_cast<int>(k), record));
    params.integer(integer_at(rows.get(), row, 0), Type::INT8);
    if (!conn_.run("rekey", rekey, params)) return false;
  }
  return create_indexes();
}

bool PgStore::rebuild_keys() {
  if (!alone() || !in_transaction(&PgStore::rebuild_work)) return false;
  needs_rebuild_ = false;
  versioned_ = true;
  session_.clear_error();
  return true;
}

// The records numbered 1..n in record order (through negative numbers, so that no two rows ever
// share one), the record numbers in the sort keys with them, the next number after the last.
bool PgStore::pack_work() {
  std::string sets = "\"RECNO\" = n.renumbered";
  for (size_t k = 0; k < def_.keys.size(); ++k) {
    if (def_.keys[k].unique) continue;
    std::string column = sort_column(static_cast<int>(k));
    sets += ", " + column + " = substring(" + column + " from 1 for octet_length(" + column + ") - " +
            std::to_string(RECORD_NUMBER_BYTES) + ") || int8send(n.renumbered)";
  }
  return conn_.exec("UPDATE " + table() + " SET \"RECNO\" = -\"RECNO\"") &&
         conn_.exec("UPDATE " + table() + " AS t SET " + sets + " FROM (SELECT \"RECNO\" AS old, row_number() OVER " +
                    "(ORDER BY \"RECNO\" DESC) AS renumbered FROM " + table() + ") AS n WHERE t.\"RECNO\" = n.old") &&
         conn_.exec("SELECT setval(pg_get_serial_sequence(" + literal(table()) + ", 'RECNO'), (SELECT coalesce(max(\"RECNO\"), 0) + 1 FROM " +
                    table() + "), false)");
}

bool PgStore::pack() {
  walk_.reset();
  single_.reset();
  if (!alone()) return false;
  versions_.clear();  // the records take new numbers
  if (!in_transaction(&PgStore::pack_work)) return false;
  needs_rebuild_ = false;
  session_.clear_error();
  return true;
}

void PgStore::close() {
  walk_.reset();
  single_.reset();
  conn_.close();  // a lock of an EXCLUSIVE batch goes with the connection
  open_ = false;
  needs_rebuild_ = false;
  versions_.clear();
  locked_ = false;
  depth_ = 0;
  lost_ = false;
}

// Whether no other position is connected to the database: any client connection that is not
// one of this session's own.
bool PgStore::alone() {
  // Every other client of the database counts, whatever application name its conninfo gives:
  // a position the pack renumbered under would write its next change by a record number that
  // now names another record.
  Params params;
  params.text(conn_.session_backends());
  Result r = run("others", "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                           "AND backend_type = 'client backend' AND pid <> ALL (string_to_array($1, ',')::int[])",
                 params);
  if (!r) return false;
  if (integer_at(r.get(), 0, 0) > 0) return session_.set_error(files::OTHERS_CONNECTED), false;
  return true;
}

// --- Batches.

bool PgStore::batch_lost() {
  if (lost_) session_.set_error(lost_code_, lost_text_);
  return lost_;
}

// The lock of the file's EXCLUSIVE batches on every position: an advisory lock of the database,
// waited for. Outside a transaction it is taken before BEGIN, since a REPEATABLE READ batch's
// snapshot is that of its first statement: taken inside, the snapshot would be older than the
// end of the batch the lock waited for. Inside one it is the transaction's (the outer batch's
// snapshot is already taken).
bool PgStore::lock_file(bool for_the_transaction) {
  Params params;
  params.text("TALVEX " + def_.name);
  if (for_the_transaction) return run("lock_x", "SELECT 1 FROM pg_advisory_xact_lock(hashtext($1))", params) != nullptr;
  locked_ = run("lock", "SELECT 1 FROM pg_advisory_lock(hashtext($1))", params) != nullptr;
  return locked_;
}

// Lets the lock go after the batch, the batch's outcome kept as the error state.
void PgStore::unlock_file() {
  if (!locked_) return;
  locked_ = false;
  int code = session_.error_code();
  std::string text = session_.error_text();
  Params params;
  params.text("TALVEX " + def_.name);
  run("unlock", "SELECT 1 FROM pg_advisory_unlock(hashtext($1))", params);  // a lost connection took it already
  session_.set_error(code, text);
}

bool PgStore::begin(files::Batch kind) {
  if (depth_ > 0) {
    if (batch_lost()) return false;
    if (kind == files::Batch::EXCLUSIVE && !locked_ && !lock_file(true)) return false;
    ++depth_;
    return session_.clear_error(), true;
  }
  if (kind == files::Batch::EXCLUSIVE && !lock_file(false)) return false;
  if (!conn_.exec(kind == files::Batch::WRITES ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ")) {
    unlock_file();
    return false;
  }
  depth_ = 1;
  lost_ = false;
  conn_.hold_batch(true);
  return session_.clear_error(), true;
}

// A lost batch commits nothing: every commit of it, inner or outer, reports what ended it.
bool PgStore::commit() {
  if (depth_ == 0) return session_.clear_error(), true;
  bool lost = batch_lost();
  if (--depth_ > 0) return !lost && (session_.clear_error(), true);
  lost_ = false;
  conn_.hold_batch(false);
  bool written = !lost && conn_.exec("COMMIT");
  if (!written) {
    int code = session_.error_code();
    std::string text = session_.error_text();
    end_batch("ROLLBACK");
    session_.set_error(code, text);
    return false;
  }
  unlock_file();
  return session_.clear_error(), true;
}

bool PgStore::rollback() {
  depth_ = 0;
  lost_ = false;
  conn_.hold_batch(false);
  return end_batch("ROLLBACK") && (session_.clear_error(), true);
}

// The batch undone: the versions it loaded or wrote are no longer the rows' (nor are those it
// loaded before, which are forgotten with them), and the file's lock goes.
bool PgStore::end_batch(const char* sql) {
  versions_.clear();
  bool done = conn_.exec(sql);
  unlock_file();
  return done;
}

}  // namespace talvex::pgstore
