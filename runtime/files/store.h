// The store seam: what a record file asks of the place its records live. RecordFile keeps the
// buffer, the position and the walk; a Store keeps the records and their keys and answers the
// seeks of schema.h's Seek kinds. Two stores: the SQLite database of one data file
// (sqlite_store.h), the embedded default, and a table on a PostgreSQL server (runtime/pgstore),
// used for the shared files once the session is given a server (Session::use_stores).
//
// Every operation sets the session's error state on failure, in the layer's codes (error.h).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/files/codec.h"
#include "runtime/files/record_file.h"
#include "runtime/files/schema.h"

namespace talvex::files {

// What a read found: a row, none, or a failure (error set).
enum class Found { ROW, NONE, FAILED };

// One row a read gives: the record number, the fields in order, the memo.
class Row {
 public:
  virtual int64_t recno() const = 0;
  // Sets a buffer member from field `field` of the row.
  virtual void decode(int field, const FieldDef& def, const Slot& slot) const = 0;
  // The memo: its first size characters, blank-padded.
  virtual void decode_memo(std::string& member, size_t size) const = 0;
  // A field as a Value, for positions.
  virtual Value value(int field) const = 0;

 protected:
  ~Row() = default;
};

// An open read from one seek, stepped row by row; reset ends it. A store has one stepped cursor
// (the walk) and one for single rows, so at most one of each is open at a time.
class Cursor {
 public:
  virtual Found step() = 0;
  virtual const Row& row() const = 0;  // after step() gave ROW
  // Whether the next step gives a row the cursor has read already, without asking the store.
  virtual bool row_ahead() const { return false; }
  virtual void reset() = 0;

 protected:
  ~Cursor() = default;
};

class Store {
 public:
  virtual ~Store() = default;

  // The whole file, as RecordFile's operations of the same names. open leaves the file open when
  // it fails with KEYS_MUST_BE_REBUILT.
  virtual bool open() = 0;
  virtual bool create() = 0;
  virtual bool rebuild_keys() = 0;
  virtual bool pack() = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  virtual bool needs_rebuild() const = 0;

  // Batches (record_file.h's Batch kinds); batch_lost: the store ended the open batch by itself
  // (its error set), and every operation until its commit or rollback fails with that error.
  virtual bool begin(Batch kind) = 0;
  virtual bool commit() = 0;
  virtual bool rollback() = 0;
  virtual bool batch_lost() = 0;
  // The open connection of a store in a local SQLite database, and whether a batch of it is
  // open, for a backup made through it (runtime/backup/service.h), which reads only between
  // batches; no connection for a store elsewhere.
  virtual LocalConnection local_connection() { return {}; }

  // A seek along an order (a key's index or RECORD_ORDER) from values (the key components, which
  // must live while the cursor steps) and a record number; stepped: every entry from the seek on,
  // else the first. nullptr on failure (error set).
  virtual Cursor* seek(int order, Seek kind, bool stepped, const std::vector<Value>& values, int64_t recno) = 0;
  virtual Cursor* by_number(int64_t recno) = 0;
  // Whether another record than recno has these values of the unique key.
  virtual Found duplicate(int key, const std::vector<Value>& values, int64_t recno) = 0;
  // Whether a seek from an entry (value, record number) reaches every entry beyond it, of that
  // value and of the values after: the record number is part of each key entry. Otherwise the
  // seeks of one value (SAME_*) stop at its last entry and the values beyond are a second seek.
  virtual bool entries_ordered() const { return false; }
  // The fields the stepped cursors must give from now on (one per field, then the memo); empty:
  // every one. A store may give more.
  virtual void choose_walk_fields(std::vector<bool> chosen) = 0;
  // How many rows the stepped cursor of the next seek is to give, as its caller expects (0: not
  // known): a store that fetches rows a page at a time fetches that many first.
  virtual void expect_walk(int) {}
  // The row was read into the record buffer: a store that others write too (the server's)
  // checks a later update or removal of its record against the row as it was then.
  virtual void loaded(const Row&) {}
  // The version of a record that its writes are checked against (0: none, or a store that
  // checks none), and that version set again: what a caller keeps aside around a call that
  // reads the record anew.
  virtual int64_t version_of(int64_t) const { return 0; }
  virtual void set_version(int64_t, int64_t) {}
  // Whether others (the other positions of a shared log) may write the file while it is open;
  // the local store holds its file alone.
  virtual bool shared() const { return false; }

  // Writes, each durable on return outside a batch. values: the fields in order, then the memo.
  // insert sets recno to the new record's number; update gives NONE when there is no such record.
  // A store that others write too refuses to update or remove a record that changed since it
  // was last loaded: CHANGED_ELSEWHERE, or RECORD_NOT_FOUND when it was removed meanwhile.
  virtual bool insert(const std::vector<Value>& values, int64_t& recno) = 0;
  virtual Found update(const std::vector<Value>& values, int64_t recno) = 0;
  virtual bool remove(int64_t recno) = 0;
  virtual std::optional<int64_t> count() = 0;
};

// Makes the store of a file; nullptr keeps the file in its local SQLite database. A session
// holds one (Session::use_stores) for every file opened or created after it is set.
class StoreMaker {
 public:
  virtual ~StoreMaker() = default;
  virtual std::unique_ptr<Store> make(const FileDef& def, Session& session) const = 0;
};

// The store of a file in this session: the session's maker's, else the local SQLite database.
std::unique_ptr<Store> make_store(const FileDef& def, Session& session);

}  // namespace talvex::files
