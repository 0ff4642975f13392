// The memory table: an in-memory list of rows, used by the browse engine for the page it shows.
// Positions count from 1. Like the record files it sets the session's error state: a position
// that holds no entry gives RECORD_NOT_AVAILABLE and leaves no current entry.
#pragma once
#include <vector>

#include "runtime/files/error.h"

namespace talvex::files {

template <class Row>
class MemoryTable {
 public:
  explicit MemoryTable(Session& session) : session_(session) {}

  // Appends a row; with a position, inserts it there (1 = first; count() + 1 = append).
  void add(Row row) { add(std::move(row), count() + 1); }
  void add(Row row, int position) {
    if (position < 1 || position > count() + 1) return fail();
    rows_.insert(rows_.begin() + (position - 1), std::move(row));
    current_ = 0;
    session_.clear_error();
  }

  // The row at a position, which becomes the current entry; nullptr when there is none. The
  // pointer is valid until the table changes.
  const Row* get(int position) {
    if (position < 1 || position > count()) {
      current_ = 0;
      fail();
      return nullptr;
    }
    current_ = position;
    session_.clear_error();
    return &rows_[position - 1];
  }

  // Removes the current entry (the last one got).
  void remove() {
    if (current_ == 0) return fail();
    rows_.erase(rows_.begin() + (current_ - 1));
    current_ = 0;
    session_.clear_error();
  }

  int count() const { return static_cast<int>(rows_.size()); }

  void free() {
    rows_.clear();
    current_ = 0;
    session_.clear_error();
  }

 private:
  void fail() { session_.set_error(RECORD_NOT_AVAILABLE); }

  Session& session_;
  std::vector<Row> rows_;
  int current_ = 0;
};

}  // namespace talvex::files
