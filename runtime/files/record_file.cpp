// The record-file operations: the buffer, the position and the reads and writes over it.
//
// A position is a place in one order (a key, or record-number order): before the first entry,
// after the last, at a key value, at an exact entry, or at the record last read. Next and
// previous find their entry by index seeks from that place using row-value comparisons on (key
// value, record number), so a deleted or changed record never loses the place. Consecutive reads
// in one direction go on stepping the statement of the first one (a walk) instead of seeking
// again, as long as nothing can have changed what it sees: every other operation on the file
// except the pure reads (count, duplicate, at_end/at_start) ends the walk first, so that the
// next read seeks from the position and no statement stays open across a write or a transaction.
#include "runtime/files/record_file.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "runtime/files/codec.h"
#include "runtime/files/database.h"
#include "runtime/files/key_order.h"
#include "runtime/text/cp437.h"
#include "runtime/text/strings.h"

namespace talvex::files {
namespace {

enum class Place { EDGE, BEGIN, END, VALUE, ENTRY, AT };

struct Position {
  int order = RECORD_ORDER;
  Place place = Place::EDGE;  // EDGE: next reads the first entry, previous the last
  std::vector<Value> values;  // the key components of VALUE, ENTRY and AT
  int64_t recno = 0;          // the record number of ENTRY and AT
};

// Binds the parameters of a seek: the key values, and the record number of the SAME_* seeks.
void bind_seek(sqlite3_stmt* st, Seek kind, const std::vector<Value>& values, int64_t recno) {
  if (kind == Seek::FIRST || kind == Seek::LAST) return;
  int param = bind_all(st, values);
  if (kind >= Seek::SAME_GE && kind <= Seek::ENTRY_LE) sqlite3_bind_int64(st, param, recno);
}

// A walk: the stepped statement that consecutive reads in one direction go on reading.
struct Walk {
  sqlite3_stmt* st = nullptr;  // none: the next read seeks from the position
  bool forward = true;
  std::optional<Seek> then;  // the seek that goes on where st runs out
  std::vector<Value> bound;  // the values st is bound to, which must live while it steps
};

// A statement in use; resets it when done, so no read stays open between operations.
class Query {
 public:
  Query(Database& db, sqlite3_stmt* st) : db_(db), st_(st) {}
  ~Query() {
    if (!st_) return;
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  explicit operator bool() const { return st_ != nullptr; }
  sqlite3_stmt* get() const { return st_; }
  // SQLITE_ROW or SQLITE_DONE; any failure sets the session's error and returns it.
  int step() {
    int rc = sqlite3_step(st_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) db_.fail(rc);
    return rc;
  }

 private:
  Database& db_;
  sqlite3_stmt* st_;
};

}  // namespace

// The seeks that find the following or preceding entry from a position, in turn: the second
// only when the first finds nothing. No first: there is nothing to find.
struct Route {
  std::optional<Seek> first, then;
};

struct RecordFile::Impl {
  Impl(const FileDef& def, Session& session) : db(def, session) {}
  Database db;
  Position pos;
  Walk walk;
  int64_t current = 0;
  std::vector<bool> walk_fields;  // what next and previous fill (read_fields); empty: everything
};

RecordFile::RecordFile(Session& session, std::string name)
    : session_(session), impl_(std::make_unique<Impl>(def_, session)) {
  def_.name = std::move(name);
}

RecordFile::~RecordFile() = default;

// --- Description.

void RecordFile::add_field(std::string name, FieldType type, int size, Slot slot) {
  def_.fields.push_back({std::move(name), type, size});
  slots_.push_back(slot);
}

void RecordFile::long_field(std::string name, int32_t& m) { add_field(std::move(name), FieldType::LONG, 4, &m); }
void RecordFile::short_field(std::string name, int16_t& m) { add_field(std::move(name), FieldType::SHORT, 2, &m); }
void RecordFile::byte_field(std::string name, uint8_t& m) { add_field(std::move(name), FieldType::BYTE, 1, &m); }
void RecordFile::decimal_field(std::string name, int32_t& m) { add_field(std::move(name), FieldType::DECIMAL, 3, &m); }

void RecordFile::string_field(std::string name, text::FixedText& m, int since) {
  add_field(std::move(name), FieldType::STRING, static_cast<int>(m.characters()), &m);
  def_.fields.back().since = since;
}

void RecordFile::memo(std::string name, text::FixedText& m) {
  def_.memo_name = std::move(name);
  def_.memo_size = static_cast<int>(m.characters());
  memo_ = &m;
}

// A key names members already declared as fields; anything else is a fault in the declaration.
Key RecordFile::key(std::string name, std::initializer_list<Slot> components, KeyKind kind) {
  KeyDef k{std::move(name), {}, kind == KeyKind::UNIQUE, kind == KeyKind::UNIQUE};
  for (const Slot& c : components) {
    size_t i = 0;
    while (i < slots_.size() && slots_[i] != c) ++i;
    if (i == slots_.size()) throw std::logic_error("key " + k.name + " names a member that is no field");
    k.components.push_back(static_cast<int>(i));
  }
  auto contains = [&](int field) { return std::find(k.components.begin(), k.components.end(), field) != k.components.end(); };
  for (const KeyDef& u : def_.keys)
    if (u.unique && std::all_of(u.components.begin(), u.components.end(), contains)) k.distinct = true;
  def_.keys.push_back(std::move(k));
  return Key(this, static_cast<int>(def_.keys.size() - 1));
}

// --- Helpers.

bool RecordFile::open_with_keys() {
  if (!impl_->db.is_open()) return session_.set_error(FILE_NOT_OPEN), false;
  if (impl_->db.needs_rebuild()) return session_.set_error(KEYS_MUST_BE_REBUILT), false;
  return true;
}

bool RecordFile::ready() { return open_with_keys() && !impl_->db.batch_lost(); }

bool RecordFile::valid(const Key& key) {
  if (!ready()) return false;
  if (key.file_ != this) return session_.set_error(FILE_ERROR, "FILE ERROR: KEY OF ANOTHER FILE"), false;
  return true;
}

// The buffer's values of the components of an order (none for record order).
std::vector<Value> RecordFile::key_values(int order) const {
  std::vector<Value> values;
  if (order != RECORD_ORDER)
    for (int c : def_.keys[order].components) values.push_back(encode(def_.fields[c], slots_[c]));
  return values;
}

std::vector<Value> RecordFile::record_values() const {
  std::vector<Value> values;
  values.reserve(slots_.size() + 1);
  for (size_t i = 0; i < slots_.size(); ++i) values.push_back(encode(def_.fields[i], slots_[i]));
  if (memo_) values.emplace_back(encode_text(*memo_, memo_->characters()));
  return values;
}

// Puts the position on the row (RECNO, then the fields in order), in the current order.
void RecordFile::place_at(sqlite3_stmt* row) {
  Position& pos = impl_->pos;
  pos.place = Place::AT;
  pos.recno = sqlite3_column_int64(row, 0);
  pos.values.clear();
  if (pos.order != RECORD_ORDER)
    for (int c : def_.keys[pos.order].components) pos.values.push_back(column_value(row, c + 1));
}

// Fills the buffer from the row, makes it the current record and puts the position on it.
void RecordFile::load(sqlite3_stmt* row, bool walking) {
  const std::vector<bool>& chosen = impl_->walk_fields;
  bool all = !walking || chosen.empty();
  for (size_t i = 0; i < slots_.size(); ++i)
    if (all || chosen[i]) decode(def_.fields[i], slots_[i], row, static_cast<int>(i) + 1);
  if (memo_ && (all || chosen[slots_.size()])) decode_text(row, static_cast<int>(slots_.size()) + 1, memo_->storage(), memo_->characters());
  impl_->current = sqlite3_column_int64(row, 0);
  place_at(row);
}

// The seeks from the position. At an entry, first the entries of the same value beyond its
// record number, then the values beyond it; along a key whose values never repeat, one search
// on the values does (at most one entry has the value).
Route RecordFile::route(bool forward) const {
  const Position& pos = impl_->pos;
  switch (pos.place) {
    case Place::EDGE: return {forward ? Seek::FIRST : Seek::LAST, {}};
    case Place::BEGIN: return forward ? Route{Seek::FIRST, {}} : Route{};
    case Place::END: return forward ? Route{} : Route{Seek::LAST, {}};
    case Place::VALUE: return {forward ? Seek::KEY_GE : Seek::KEY_LE, {}};
    case Place::ENTRY:
    case Place::AT: break;
  }
  Seek beyond = forward ? Seek::KEY_GT : Seek::KEY_LT;
  if (pos.order != RECORD_ORDER && def_.keys[pos.order].distinct)
    return {pos.place == Place::AT ? beyond : forward ? Seek::ENTRY_GE : Seek::ENTRY_LE, {}};
  Seek same = pos.place == Place::ENTRY ? (forward ? Seek::SAME_GE : Seek::SAME_LE)
                                        : (forward ? Seek::SAME_GT : Seek::SAME_LT);
  if (pos.order == RECORD_ORDER) return {same, {}};
  return {same, beyond};
}

// Whether an entry follows (forward) or precedes the position, by one-row seeks that leave the
// position and any walk as they are. SQLITE_ROW, SQLITE_DONE, or the failure (error set).
int RecordFile::probe(bool forward) {
  const Position& pos = impl_->pos;
  Route route = this->route(forward);
  int rc = SQLITE_DONE;
  for (std::optional<Seek> kind : {route.first, route.then}) {
    if (!kind || rc != SQLITE_DONE) break;
    Query q(impl_->db, impl_->db.seek_statement(pos.order, *kind));
    if (!q) return SQLITE_ERROR;
    bind_seek(q.get(), *kind, pos.values, pos.recno);
    rc = q.step();
  }
  return rc;
}

// Starts the walk at a seek from the position; false on failure (error set).
bool RecordFile::start_walk(Seek kind, bool forward, std::optional<Seek> then) {
  const Position& pos = impl_->pos;
  Walk& walk = impl_->walk;
  walk.st = impl_->db.seek_statement(pos.order, kind, true);
  if (!walk.st) return false;
  walk.forward = forward;
  walk.then = then;
  walk.bound = pos.values;
  bind_seek(walk.st, kind, walk.bound, pos.recno);
  return true;
}

void RecordFile::end_walk() {
  Walk& walk = impl_->walk;
  if (walk.st) {
    sqlite3_reset(walk.st);
    sqlite3_clear_bindings(walk.st);
  }
  walk = {};
}

// The following (forward) or preceding entry from the position, read into the buffer (load_row)
// or only made the position: the walk's next row, the walk starting from the position when it
// goes the other way or there is none. SQLITE_ROW when found, SQLITE_DONE when not (the walk
// ends, so a later read seeks again), else the failure (error set).
int RecordFile::seek(bool forward, bool load_row) {
  Walk& walk = impl_->walk;
  if (walk.st && walk.forward != forward) end_walk();
  if (!walk.st) {
    Route route = this->route(forward);
    if (!route.first) return SQLITE_DONE;
    if (!start_walk(*route.first, forward, route.then)) return SQLITE_ERROR;
  }
  int rc = sqlite3_step(walk.st);
  while (rc == SQLITE_DONE && walk.then) {
    Seek then = *walk.then;
    end_walk();
    if (!start_walk(then, forward, {})) return SQLITE_ERROR;
    rc = sqlite3_step(walk.st);
  }
  if (rc == SQLITE_ROW) {
    load_row ? load(walk.st, true) : place_at(walk.st);
    return rc;
  }
  if (rc != SQLITE_DONE) impl_->db.fail(rc);
  end_walk();
  return rc;
}

void RecordFile::read_fields(std::initializer_list<Slot> members) {
  std::vector<bool> chosen;
  if (members.size() > 0) {
    chosen.assign(slots_.size() + 1, false);
    for (const Slot& m : members)
      for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] == m) chosen[i] = true;
    for (const Slot& m : members)
      if (m == Slot(memo_)) chosen[slots_.size()] = true;
  }
  end_walk();
  impl_->walk_fields = chosen;
  impl_->db.choose_walk_fields(std::move(chosen));
}

// --- The file.

std::string RecordFile::path() const { return "./DBDATA/" + def_.name + ".DAT"; }

static std::filesystem::path file_path(const Session& session, const std::string& name) {
  return session.root() / "DBDATA" / (name + ".DAT");
}

void RecordFile::open() {
  ++changes_;
  end_walk();
  impl_->pos = {};
  impl_->current = 0;
  impl_->db.open(file_path(session_, def_.name));
}

void RecordFile::create() {
  ++changes_;
  end_walk();
  impl_->pos = {};
  impl_->current = 0;
  impl_->db.create(file_path(session_, def_.name));
}

void RecordFile::rebuild_keys() {
  ++changes_;
  end_walk();
  if (!impl_->db.is_open()) {
    impl_->db.open(file_path(session_, def_.name));
    if (!impl_->db.is_open()) return;
  }
  impl_->db.rebuild_keys();
}

void RecordFile::pack() {
  ++changes_;
  end_walk();
  if (!impl_->db.is_open()) return session_.set_error(FILE_NOT_OPEN);
  impl_->pos = {};
  impl_->current = 0;
  impl_->db.pack();
}

void RecordFile::close() {
  ++changes_;
  end_walk();
  impl_->db.close();
  impl_->pos = {};
  impl_->current = 0;
  session_.clear_error();
}

bool RecordFile::is_open() const { return impl_->db.is_open(); }

// --- The buffer.

namespace {

// A string of n characters of blanks (fill 0), low values (byte 0) or high values (the character
// that ranks above every other in the key order).
std::string filled(size_t n, int fill) {
  if (fill == 0) return std::string(n, ' ');
  if (fill < 0) return std::string(n, '\0');
  static const std::string highest = [] {
    std::string one;
    text::append_utf8(one, HIGHEST_KEY_CHAR);
    return one;
  }();
  size_t size = n * highest.size();
  if (size == 0) return {};
  std::string out = highest;
  out.reserve(size);
  while (out.size() < size) out.append(out, 0, std::min(out.size(), size - out.size()));  // doubling
  return out;
}

}  // namespace

void RecordFile::clear(int fill) {
  end_walk();
  for (size_t i = 0; i < slots_.size(); ++i) {
    const FieldDef& f = def_.fields[i];
    std::visit(
        [&](auto* m) {
          using T = std::remove_pointer_t<decltype(m)>;
          if constexpr (std::is_same_v<T, text::FixedText>) {
            m->storage() = filled(static_cast<size_t>(f.size), fill);
          } else if (f.type == FieldType::DECIMAL) {
            *m = static_cast<T>(fill > 0 ? 99999 : fill < 0 ? -99999 : 0);  // a DECIMAL member is int32_t
          } else {
            *m = fill > 0 ? std::numeric_limits<T>::max() : fill < 0 ? std::numeric_limits<T>::min() : T{0};
          }
        },
        slots_[i]);
  }
  if (memo_) memo_->storage() = filled(memo_->characters(), fill);
  session_.clear_error();
}

// --- Reading.

void RecordFile::read(int32_t record_number) {
  end_walk();
  if (!ready()) return;
  if (record_number == 0) {
    impl_->current = 0;
    return session_.clear_error();
  }
  Query q(impl_->db, impl_->db.statement(Statement::BY_RECNO));
  if (!q) return;
  sqlite3_bind_int64(q.get(), 1, record_number);
  int rc = q.step();
  if (rc == SQLITE_ROW) load(q.get()), session_.clear_error();
  else if (rc == SQLITE_DONE) session_.set_error(RECORD_NOT_FOUND);
}

void RecordFile::read(const Key& key) {
  end_walk();
  if (!valid(key)) return;
  Query q(impl_->db, impl_->db.seek_statement(key.index_, Seek::EQUAL));
  if (!q) return;
  std::vector<Value> values = key_values(key.index_);
  bind_all(q.get(), values);
  int rc = q.step();
  if (rc == SQLITE_ROW) load(q.get()), session_.clear_error();
  else if (rc == SQLITE_DONE) session_.set_error(RECORD_NOT_FOUND);
}

void RecordFile::set_position() {
  end_walk();
  if (!ready()) return;
  impl_->pos = {};
  session_.clear_error();
}

void RecordFile::set_position(const Key& key) {
  end_walk();
  if (!valid(key)) return;
  impl_->pos = {key.index_, Place::EDGE, {}, 0};
  session_.clear_error();
}

void RecordFile::set_position_from_buffer(const Key& key) {
  end_walk();
  if (!valid(key)) return;
  impl_->pos = {key.index_, Place::VALUE, key_values(key.index_), 0};
  session_.clear_error();
}

void RecordFile::set_position_at(const Key& key, int32_t record_number) {
  end_walk();
  if (!valid(key)) return;
  impl_->pos = {key.index_, Place::ENTRY, key_values(key.index_), record_number};
  session_.clear_error();
}

void RecordFile::read_along(bool forward) {
  if (!ready()) return;
  int rc = seek(forward, true);
  if (rc == SQLITE_ROW) session_.clear_error();
  else if (rc == SQLITE_DONE) session_.set_error(RECORD_NOT_AVAILABLE);
}

void RecordFile::next() { read_along(true); }
void RecordFile::previous() { read_along(false); }

void RecordFile::skip(int count) {
  if (!ready()) return;
  bool forward = count > 0;
  for (int n = forward ? count : -count; n > 0; --n) {
    int rc = seek(forward, false);
    if (rc == SQLITE_DONE) {
      impl_->pos.place = forward ? Place::END : Place::BEGIN;
      break;
    }
    if (rc != SQLITE_ROW) return;
  }
  session_.clear_error();
}

// Whether a read in that direction would fail; the position stays where it is.
bool RecordFile::at_edge(bool forward) {
  if (!ready()) return true;
  int rc = probe(forward);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) session_.clear_error();
  return rc != SQLITE_ROW;
}

bool RecordFile::at_end() { return at_edge(true); }
bool RecordFile::at_start() { return at_edge(false); }

// --- Writing.

void RecordFile::add() {
  ++changes_;
  end_walk();
  if (!ready()) return;
  Query q(impl_->db, impl_->db.statement(Statement::INSERT));
  if (!q) return;
  std::vector<Value> values = record_values();
  bind_all(q.get(), values);
  if (q.step() != SQLITE_DONE) return;
  impl_->current = sqlite3_last_insert_rowid(impl_->db.handle());
  Position& pos = impl_->pos;
  pos.place = Place::AT;
  pos.recno = impl_->current;
  pos.values = key_values(pos.order);
  session_.clear_error();
}

void RecordFile::put() {
  ++changes_;
  end_walk();
  if (!ready()) return;
  if (impl_->current == 0) return session_.set_error(RECORD_NOT_AVAILABLE);
  Query q(impl_->db, impl_->db.statement(Statement::UPDATE));
  if (!q) return;
  std::vector<Value> values = record_values();
  sqlite3_bind_int64(q.get(), bind_all(q.get(), values), impl_->current);
  if (q.step() != SQLITE_DONE) return;
  if (sqlite3_changes(impl_->db.handle()) == 0) return session_.set_error(RECORD_NOT_AVAILABLE);
  session_.clear_error();
}

void RecordFile::remove() {
  ++changes_;
  end_walk();
  if (!ready()) return;
  if (impl_->current == 0) return session_.set_error(RECORD_NOT_AVAILABLE);
  Query q(impl_->db, impl_->db.statement(Statement::DELETE));
  if (!q) return;
  sqlite3_bind_int64(q.get(), 1, impl_->current);
  if (q.step() != SQLITE_DONE) return;
  impl_->current = 0;
  session_.clear_error();
}

int32_t RecordFile::record_number() const { return static_cast<int32_t>(impl_->current); }

int32_t RecordFile::count() {
  if (!ready()) return 0;
  Query q(impl_->db, impl_->db.statement(Statement::COUNT));
  if (!q || q.step() != SQLITE_ROW) return 0;
  session_.clear_error();
  return sqlite3_column_int(q.get(), 0);
}

int32_t RecordFile::count(const Key& key) {
  if (!valid(key)) return 0;
  return count();
}

bool RecordFile::duplicate(const Key& key) {
  if (!valid(key)) return false;
  session_.clear_error();
  if (!def_.keys[key.index_].unique) return false;
  Query q(impl_->db, impl_->db.duplicate_statement(key.index_));
  if (!q) return false;
  std::vector<Value> values = key_values(key.index_);
  sqlite3_bind_int64(q.get(), bind_all(q.get(), values), impl_->current);
  int rc = q.step();
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) session_.clear_error();
  return rc == SQLITE_ROW;
}

// A batch's own operations go on after it was lost, to end it; every other one refuses.
void RecordFile::begin() {
  end_walk();
  if (open_with_keys()) impl_->db.begin();
}

void RecordFile::commit() {
  end_walk();
  if (open_with_keys()) impl_->db.commit();
}

void RecordFile::rollback() {
  ++changes_;
  end_walk();
  if (open_with_keys()) impl_->db.rollback();
}

}  // namespace talvex::files
