// A record file: one data file of the program, kept in a store (store.h: its own SQLite
// database, or a table on a server), with its record buffer, its keys, an optional memo and a
// current position.
//
// A file is described by its fields (name, type, size), its keys (name, components, unique or
// not) and an optional memo. The description is built by the class that owns the record buffer
// (data/), which binds each field to one of its members; the layer then moves whole records
// between those members and the database. Record numbers are the rows' stable row ids.
//
// Every operation sets the session's error state (error.h) and never throws: callers test
// error_code() right after the operation, as the procedures do.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/files/error.h"
#include "runtime/text/fixed_text.h"

struct sqlite3;

namespace talvex::files {

struct LocalConnection {
  sqlite3* db = nullptr;
  bool in_batch = false;
};

enum class FieldType { LONG, SHORT, BYTE, STRING, DECIMAL };

struct FieldDef {
  std::string name;  // the column name, e.g. "CALLSIGN"
  FieldType type;
  int size;  // bytes of the field: 4, 2, 1, n characters of a STRING(n), 3 for DECIMAL(2.3)
  int since = 0;  // the storage version that added the field to its file; 0: there from the first
};

struct KeyDef {
  std::string name;             // e.g. "CALLSIGN_KY"
  std::vector<int> components;  // field indexes, most significant first
  bool unique;
  // No two entries share a value: the key is unique, or its components include all those of a
  // unique key declared before it (a callsign with the unique QSO number).
  bool distinct;
};

struct FileDef {
  std::string name;  // e.g. "LOGBOOK": the file is DBDATA/LOGBOOK.DAT, its table LOGBOOK
  std::vector<FieldDef> fields;
  std::vector<KeyDef> keys;
  std::string memo_name;  // empty when the file has no memo
  int memo_size = 0;
};

// What a batch (begin/commit) is for. WRITES: bulk writes in one transaction; on a shared file
// each statement still sees what others have written (an import's duplicate check). SNAPSHOT:
// reads that must see the file in one state (a listing); on a shared file every read of the
// batch sees it as it was at the batch's first read. EXCLUSIVE: a SNAPSHOT that no other
// EXCLUSIVE batch of the same file overlaps, on any position: the second waits until the first
// ends (the log analysis). The local store holds its file alone, so the three are one there.
enum class Batch { WRITES, SNAPSHOT, EXCLUSIVE };

// A named key of one file, as the file's owner declares it (p.LOG.CALLSIGN_KY).
class RecordFile;
enum class Seek;   // schema.h
enum class Found;  // store.h
class Row;         // store.h
class Store;       // store.h
struct Route;      // record_file.cpp

class Key {
 public:
  Key() = default;
  int index() const { return index_; }

 private:
  friend class RecordFile;
  Key(const RecordFile* file, int index) : file_(file), index_(index) {}
  const RecordFile* file_ = nullptr;
  int index_ = -1;
};

enum class KeyKind { DUPLICATES, UNIQUE };

// Fill values of clear().
constexpr int HIGH_VALUES = 1;
constexpr int LOW_VALUES = -1;

// Where a buffer member lives: LONG and DECIMAL (thousandths) are int32_t, SHORT int16_t,
// BYTE uint8_t, STRING(n) and the memo a Text<n>: exactly n characters in UTF-8.
using Slot = std::variant<int32_t*, int16_t*, uint8_t*, text::FixedText*>;

class RecordFile {
 public:
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  virtual ~RecordFile();

  const FileDef& definition() const { return def_; }
  Session& session() { return session_; }

  // --- The file. open: errors NO_DATA_FILE, KEYS_MUST_BE_REBUILT (the file stays open for
  // rebuild_keys), NO_MEMO_FILE and the others; a file without a single page (what a cut-off
  // create leaves) is NO_DATA_FILE. create: a new empty file, left open; never over a file that
  // holds anything. rebuild_keys: every key dropped and built again from the data, left open.
  // pack: records renumbered 1..n in record order without gaps, keys rebuilt, space reclaimed.
  void open();
  void create();
  void rebuild_keys();
  void pack();
  void close();
  bool is_open() const;
  // The path name as the program shows it: "./DBDATA/LOGBOOK.DAT".
  std::string path() const;

  // --- The buffer: all fields and the memo blank/zero, or HIGH_VALUES, or LOW_VALUES.
  void clear(int fill = 0);

  // --- Reading. A read fills the buffer (memo included), makes the record current and puts the
  // position on it, in the order of the last set_position. read(0) reads nothing and leaves no
  // current record. read(key): the first entry whose key fields equal the buffer's.
  void read(int32_t record_number);
  void read(const Key& key);

  // Record-number order, from the first record (next) or the last (previous).
  void set_position();
  // Key order, from the first entry (next) or the last (previous).
  void set_position(const Key& key);
  // Key order; next reads the first entry not below the buffer's key fields, previous the last
  // entry not above them.
  void set_position_from_buffer(const Key& key);
  // Key order at one exact entry: the buffer's key fields and a record number. Both next and
  // previous read that entry first when it exists.
  void set_position_at(const Key& key, int32_t record_number);

  // The following / preceding record into the buffer; RECORD_NOT_AVAILABLE at the end.
  void next();
  void previous();
  // Only these members are filled by next and previous from now on (a walk that needs a few
  // fields of many records); the others keep what they held. read_fields({}): whole records
  // again. A read by number or key always fills the whole buffer.
  void read_fields(std::initializer_list<Slot> members);
  // Moves the position by count records (backwards when negative) without reading.
  void skip(int count);
  // The next read or skip from a position is to be followed by about count - 1 more in the same
  // direction (the skip's records included): a store that fetches records a page at a time
  // fetches that many at once. Only a hint; what the reads give is the same.
  void expect_reads(int count);
  // Whether a next / previous read would fail now.
  bool at_end();
  bool at_start();

  // --- Writing. add: the buffer becomes a new record, current and positioned on. put: the buffer
  // over the current record. remove: the current record goes; the position stays where it was,
  // so next and previous go on from there. A unique key refuses a repeat with DUPLICATE_KEY and
  // the file is unchanged. Each write is durable when it returns, unless inside begin/commit.
  void add();
  void put();
  void remove();

  int32_t record_number() const;  // of the current record, 0 when none
  // On a shared file, the version of the current record that a put or remove is checked against
  // (what was read; 0 when none is known), and that version set again after a call that read the
  // record anew (KeptRecord), so that a change another position made before is still refused.
  int64_t checked_version() const;
  void check_against(int64_t version);
  // A count that moves with every write, rollback, pack, open and close of the file, and on a
  // shared file with every write another position was heard to make (Session::changes), so that
  // what was read from it can be kept until it moves.
  uint64_t changes() const;
  int32_t count();                // records in the file
  int32_t count(const Key& key);  // entries of the key (every record has one in each key)
  // Whether storing the buffer (as a new record, or over the current one) would repeat an entry
  // of this key when the key allows no duplicates.
  bool duplicate(const Key& key);

  // Groups the writes of bulk work into one transaction, durable at commit. Pairs nest; only
  // the outermost commit writes, and the outermost begin's kind holds for the whole batch (an
  // EXCLUSIVE inside another batch still excludes the others until the outermost ends).
  void begin(Batch kind = Batch::WRITES);
  void commit();
  void rollback();
  // The file's own SQLite connection while it is open in its local database (none otherwise),
  // and whether a batch of it is open: what a backup made by the running program reads
  // (runtime/backup/service.h).
  LocalConnection local_connection();

  // Whether others may write the file while it is open (a shared file on the server): what was
  // read of it may be out of date by the next read.
  bool shared() const;

  // The session's last error, as after any operation.
  int error_code() const { return session_.error_code(); }
  const std::string& error_text() const { return session_.error_text(); }

 protected:
  // The owner describes its file in its constructor, binding each field to a member; a STRING(n)
  // and the memo take their size from the member's type.
  RecordFile(Session& session, std::string name);
  void long_field(std::string name, int32_t& member);
  void short_field(std::string name, int16_t& member);
  void byte_field(std::string name, uint8_t& member);
  // since: the storage version that added the field (schema.h); a file of an older version gets
  // its column when its keys are rebuilt.
  void string_field(std::string name, text::FixedText& member, int since = 0);
  void decimal_field(std::string name, int32_t& member);  // DECIMAL(2.3) in thousandths
  void memo(std::string name, text::FixedText& member);
  Key key(std::string name, std::initializer_list<Slot> components, KeyKind kind);

 private:
  struct Impl;
  void add_field(std::string name, FieldType type, int size, Slot slot);
  bool ready();
  bool open_with_keys();
  bool valid(const Key& key);
  std::vector<std::variant<int64_t, std::string>> key_values(int order) const;
  std::vector<std::variant<int64_t, std::string>> record_values() const;
  void load(const Row& row, bool walking = false);
  void place_at(const Row& row);
  Route route(bool forward) const;
  Found probe(bool forward);
  bool start_walk(Seek kind, bool forward, std::optional<Seek> then);
  void end_walk();
  Found seek(bool forward, bool load_row);
  void attach_store();
  void read_along(bool forward);
  bool at_edge(bool forward);

  Session& session_;
  FileDef def_;
  std::vector<Slot> slots_;  // one per field, in field order
  text::FixedText* memo_ = nullptr;
  uint64_t changes_ = 0;
  std::unique_ptr<Impl> impl_;
};

// One batch of a file's writes for a scope. The constructor begins it (begun() tells whether
// that succeeded, as error_code() does right after); commit() writes it and tells whether that
// succeeded; a batch begun and not committed is rolled back when the guard goes. A begin that
// failed is not rolled back: there is nothing of its own, and inside an outer batch that SQLite
// ended, a rollback would reset the lost state and let later writes land outside any batch.
// The rollback clears the error state, so read what a failure says before the scope ends.
class Transaction {
 public:
  explicit Transaction(RecordFile& file, Batch kind = Batch::WRITES) : file_(file) {
    file_.begin(kind);
    open_ = file_.error_code() == NO_ERROR;
  }
  ~Transaction() {
    if (open_) file_.rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool begun() const { return open_; }
  // After a begin that succeeded; false with the error state saying why (the batch SQLite
  // ended, a failed COMMIT), and the batch still rolled back at the end of the scope.
  bool commit() {
    file_.commit();
    bool written = file_.error_code() == NO_ERROR;
    if (written) open_ = false;
    return written;
  }

 private:
  RecordFile& file_;
  bool open_ = false;  // begun, not yet committed
};

// The reads of a scope from one state of the file (a SNAPSHOT batch), ended with the scope.
// Nothing is written in it, so the end changes nothing and keeps the error state as the last
// read left it. begun() as Transaction's.
class Snapshot {
 public:
  explicit Snapshot(RecordFile& file) : file_(file) {
    file_.begin(Batch::SNAPSHOT);
    open_ = file_.error_code() == NO_ERROR;
  }
  ~Snapshot() {
    if (!open_) return;
    int code = file_.error_code();
    std::string text = file_.error_text();
    file_.commit();
    file_.session().set_error(code, std::move(text));
  }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  bool begun() const { return open_; }

 private:
  RecordFile& file_;
  bool open_ = false;
};

// Walks that read only the given members for the life of the object (read_fields), whole
// records again after it.
class FieldsRead {
 public:
  FieldsRead(RecordFile& file, std::initializer_list<Slot> members) : file_(file) { file_.read_fields(members); }
  ~FieldsRead() { file_.read_fields({}); }
  FieldsRead(const FieldsRead&) = delete;
  FieldsRead& operator=(const FieldsRead&) = delete;

 private:
  RecordFile& file_;
};

}  // namespace talvex::files
