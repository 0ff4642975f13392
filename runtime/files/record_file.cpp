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
#include <utility>

#include "runtime/files/changes.h"
#include "runtime/files/codec.h"
#include "runtime/files/key_order.h"
#include "runtime/files/store.h"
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

// A walk: the stepped cursor that consecutive reads in one direction go on reading.
struct Walk {
  Cursor* cursor = nullptr;  // none: the next read seeks from the position
  bool forward = true;
  std::optional<Seek> then;  // the seek that goes on where the cursor runs out
  std::vector<Value> bound;  // the values the cursor is bound to, which must live while it steps
};

// A one-row read in use; resets its cursor when done, so no read stays open between operations.
class Query {
 public:
  explicit Query(Cursor* cursor) : cursor_(cursor) {}
  ~Query() {
    if (cursor_) cursor_->reset();
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  explicit operator bool() const { return cursor_ != nullptr; }
  Found step() { return cursor_->step(); }
  const Row& row() const { return cursor_->row(); }

 private:
  Cursor* cursor_;
};

}  // namespace

// The seeks that find the following or preceding entry from a position, in turn: the second
// only when the first finds nothing. No first: there is nothing to find.
struct Route {
  std::optional<Seek> first, then;
};

struct RecordFile::Impl {
  std::unique_ptr<Store> store;  // made at open and create, from the session's choice
  bool is_open() const { return store && store->is_open(); }
  Position pos;
  Walk walk;
  int64_t current = 0;
  std::vector<bool> walk_fields;  // what next and previous fill (read_fields); empty: everything
  int expected = 0;               // the reads the next walk is to make (expect_reads); 0: not known
};

RecordFile::RecordFile(Session& session, std::string name)
    : session_(session), impl_(std::make_unique<Impl>()) {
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
  if (!impl_->is_open()) return session_.set_error(FILE_NOT_OPEN), false;
  if (impl_->store->needs_rebuild()) return session_.set_error(KEYS_MUST_BE_REBUILT), false;
  return true;
}

bool RecordFile::ready() { return open_with_keys() && !impl_->store->batch_lost(); }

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

// Puts the position on the row, in the current order.
void RecordFile::place_at(const Row& row) {
  Position& pos = impl_->pos;
  pos.place = Place::AT;
  pos.recno = row.recno();
  pos.values.clear();
  if (pos.order != RECORD_ORDER)
    for (int c : def_.keys[pos.order].components) pos.values.push_back(row.value(c));
}

// Fills the buffer from the row, makes it the current record and puts the position on it.
void RecordFile::load(const Row& row, bool walking) {
  const std::vector<bool>& chosen = impl_->walk_fields;
  bool all = !walking || chosen.empty();
  for (size_t i = 0; i < slots_.size(); ++i)
    if (all || chosen[i]) row.decode(static_cast<int>(i), def_.fields[i], slots_[i]);
  if (memo_ && (all || chosen[slots_.size()])) row.decode_memo(memo_->storage(), memo_->characters());
  impl_->current = row.recno();
  impl_->store->loaded(row);
  place_at(row);
}

// The seeks from the position. At an entry, first the entries of the same value beyond its
// record number, then the values beyond it; along a key whose values never repeat, one search
// on the values does (at most one entry has the value), and so does a store whose key entries
// hold the record number (entries_ordered).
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
  if (pos.order == RECORD_ORDER || impl_->store->entries_ordered()) return {same, {}};
  return {same, beyond};
}

// Whether an entry follows (forward) or precedes the position, by one-row seeks that leave the
// position and any walk as they are.
Found RecordFile::probe(bool forward) {
  const Position& pos = impl_->pos;
  Route route = this->route(forward);
  Found found = Found::NONE;
  for (std::optional<Seek> kind : {route.first, route.then}) {
    if (!kind || found != Found::NONE) break;
    Query q(impl_->store->seek(pos.order, *kind, false, pos.values, pos.recno));
    if (!q) return Found::FAILED;
    found = q.step();
  }
  return found;
}

// Starts the walk at a seek from the position; false on failure (error set).
bool RecordFile::start_walk(Seek kind, bool forward, std::optional<Seek> then) {
  const Position& pos = impl_->pos;
  Walk& walk = impl_->walk;
  walk.bound = pos.values;
  impl_->store->expect_walk(std::exchange(impl_->expected, 0));
  walk.cursor = impl_->store->seek(pos.order, kind, true, walk.bound, pos.recno);
  if (!walk.cursor) return false;
  walk.forward = forward;
  walk.then = then;
  return true;
}

void RecordFile::end_walk() {
  Walk& walk = impl_->walk;
  if (walk.cursor) walk.cursor->reset();
  walk = {};
}

// The following (forward) or preceding entry from the position, read into the buffer (load_row)
// or only made the position: the walk's next row, the walk starting from the position when it
// goes the other way or there is none. ROW when found, NONE when not (the walk ends, so a later
// read seeks again), else the failure (error set).
Found RecordFile::seek(bool forward, bool load_row) {
  Walk& walk = impl_->walk;
  if (walk.cursor && walk.forward != forward) end_walk();
  if (!walk.cursor) {
    Route route = this->route(forward);
    if (!route.first) return Found::NONE;
    if (!start_walk(*route.first, forward, route.then)) return Found::FAILED;
  }
  Found found = walk.cursor->step();
  while (found == Found::NONE && walk.then) {
    Seek then = *walk.then;
    end_walk();
    if (!start_walk(then, forward, {})) return Found::FAILED;
    found = walk.cursor->step();
  }
  if (found == Found::ROW) {
    load_row ? load(walk.cursor->row(), true) : place_at(walk.cursor->row());
    return found;
  }
  end_walk();
  return found;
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
  if (impl_->store) impl_->store->choose_walk_fields(std::move(chosen));
}

// --- The file.

std::string RecordFile::path() const { return "./DBDATA/" + def_.name + ".DAT"; }

// A file that is not open takes its store from the session's choice as it is now, so that a
// server given to the session holds every file opened from then on.
void RecordFile::attach_store() {
  if (impl_->is_open()) impl_->store->close();
  impl_->store = make_store(def_, session_);
  impl_->store->choose_walk_fields(impl_->walk_fields);
}

void RecordFile::open() {
  ++changes_;
  end_walk();
  impl_->pos = {};
  impl_->current = 0;
  if (!impl_->is_open()) attach_store();
  impl_->store->open();
}

void RecordFile::create() {
  ++changes_;
  end_walk();
  impl_->pos = {};
  impl_->current = 0;
  if (!impl_->is_open()) attach_store();
  impl_->store->create();
}

void RecordFile::rebuild_keys() {
  ++changes_;
  end_walk();
  if (!impl_->is_open()) {
    attach_store();
    impl_->store->open();
    if (!impl_->store->is_open()) return;
  }
  impl_->store->rebuild_keys();
}

void RecordFile::pack() {
  ++changes_;
  end_walk();
  if (!impl_->is_open()) return session_.set_error(FILE_NOT_OPEN);
  impl_->pos = {};
  impl_->current = 0;
  impl_->store->pack();
}

void RecordFile::close() {
  ++changes_;
  end_walk();
  if (impl_->store) impl_->store->close();
  impl_->pos = {};
  impl_->current = 0;
  session_.clear_error();
}

bool RecordFile::is_open() const { return impl_->is_open(); }

LocalConnection RecordFile::local_connection() {
  return impl_->is_open() ? impl_->store->local_connection() : LocalConnection{};
}

bool RecordFile::shared() const { return impl_->is_open() && impl_->store->shared(); }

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
  Query q(impl_->store->by_number(record_number));
  if (!q) return;
  Found found = q.step();
  if (found == Found::ROW) load(q.row()), session_.clear_error();
  else if (found == Found::NONE) session_.set_error(RECORD_NOT_FOUND);
}

void RecordFile::read(const Key& key) {
  end_walk();
  if (!valid(key)) return;
  std::vector<Value> values = key_values(key.index_);
  Query q(impl_->store->seek(key.index_, Seek::EQUAL, false, values, 0));
  if (!q) return;
  Found found = q.step();
  if (found == Found::ROW) load(q.row()), session_.clear_error();
  else if (found == Found::NONE) session_.set_error(RECORD_NOT_FOUND);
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
  Found found = seek(forward, true);
  if (found == Found::ROW) session_.clear_error();
  else if (found == Found::NONE) session_.set_error(RECORD_NOT_AVAILABLE);
}

void RecordFile::next() { read_along(true); }
void RecordFile::previous() { read_along(false); }

void RecordFile::skip(int count) {
  if (!ready()) return;
  bool forward = count > 0;
  for (int n = forward ? count : -count; n > 0; --n) {
    Found found = seek(forward, false);
    if (found == Found::NONE) {
      impl_->pos.place = forward ? Place::END : Place::BEGIN;
      break;
    }
    if (found != Found::ROW) return;
  }
  session_.clear_error();
}

void RecordFile::expect_reads(int count) { impl_->expected = count; }

// Whether a read in that direction would fail; the position stays where it is. A walk that goes
// that way with its next row read already answers without a seek.
bool RecordFile::at_edge(bool forward) {
  if (!ready()) return true;
  const Walk& walk = impl_->walk;
  Found found = walk.cursor && walk.forward == forward && walk.cursor->row_ahead() ? Found::ROW : probe(forward);
  if (found != Found::FAILED) session_.clear_error();
  return found != Found::ROW;
}

bool RecordFile::at_end() { return at_edge(true); }
bool RecordFile::at_start() { return at_edge(false); }

// --- Writing.

void RecordFile::add() {
  ++changes_;
  end_walk();
  if (!ready()) return;
  std::vector<Value> values = record_values();
  int64_t recno = 0;
  if (!impl_->store->insert(values, recno)) return;
  impl_->current = recno;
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
  std::vector<Value> values = record_values();
  Found found = impl_->store->update(values, impl_->current);
  if (found == Found::FAILED) return;
  if (found == Found::NONE) return session_.set_error(RECORD_NOT_AVAILABLE);
  session_.clear_error();
}

void RecordFile::remove() {
  ++changes_;
  end_walk();
  if (!ready()) return;
  if (impl_->current == 0) return session_.set_error(RECORD_NOT_AVAILABLE);
  if (!impl_->store->remove(impl_->current)) return;
  impl_->current = 0;
  session_.clear_error();
}

int32_t RecordFile::record_number() const { return static_cast<int32_t>(impl_->current); }

int64_t RecordFile::checked_version() const {
  return impl_->is_open() && impl_->current != 0 ? impl_->store->version_of(impl_->current) : 0;
}

void RecordFile::check_against(int64_t version) {
  if (impl_->is_open() && impl_->current != 0 && version != 0) impl_->store->set_version(impl_->current, version);
}

uint64_t RecordFile::changes() const {
  const Changes* heard = session_.changes();
  return changes_ + (heard ? heard->generation(def_.name) : 0);
}

int32_t RecordFile::count() {
  if (!ready()) return 0;
  std::optional<int64_t> n = impl_->store->count();
  if (!n) return 0;
  session_.clear_error();
  return static_cast<int32_t>(*n);
}

int32_t RecordFile::count(const Key& key) {
  if (!valid(key)) return 0;
  return count();
}

bool RecordFile::duplicate(const Key& key) {
  if (!valid(key)) return false;
  session_.clear_error();
  if (!def_.keys[key.index_].unique) return false;
  std::vector<Value> values = key_values(key.index_);
  Found found = impl_->store->duplicate(key.index_, values, impl_->current);
  if (found != Found::FAILED) session_.clear_error();
  return found == Found::ROW;
}

// A batch's own operations go on after it was lost, to end it; every other one refuses.
void RecordFile::begin(Batch kind) {
  end_walk();
  if (open_with_keys()) impl_->store->begin(kind);
}

void RecordFile::commit() {
  end_walk();
  if (open_with_keys()) impl_->store->commit();
}

void RecordFile::rollback() {
  ++changes_;
  end_walk();
  if (open_with_keys()) impl_->store->rollback();
}

}  // namespace talvex::files
