// The page of a running browse table: the page buffer (a memory table of the record-file layer,
// never more than N entries) and the routines that fill it from the file and show it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engines/browse.h"
#include "runtime/files/memory_table.h"

namespace talvex::engines {

// One key component's value, kept to find a row again.
using KeyValue = std::variant<int64_t, std::string>;

struct PageEntry {
  int32_t recno = 0;
  std::string row;
  std::vector<KeyValue> key;
};

class Page {
 public:
  // bar is the list field's variable, the bar row 1..N.
  Page(Program& p, const Table& t, console::Window& window, int32_t& bar);
  // A range-limited table takes its range value from the buffer: once, before the first page.
  void take_range();

  int count() const { return buffer_.count(); }
  // Whether any row of the page shows something: a record whose columns are all blank shows
  // nothing the list's bar can stand on.
  bool shows_any();
  int32_t target = 0;  // record number the bar goes to when the page is next shown

  void first();
  void last();
  void find();
  void same();
  void next_page();
  void previous_page();
  // Positions after the last entry / before the first one; false on an empty page.
  bool set_next();
  bool set_previous();
  // One record more at the end (forward) or the start, the other end dropping off a full
  // page, which scrolls the list by one row; false when there is none.
  bool step(bool forward);
  // Reads the record under the bar; false when it is gone.
  bool get_record();
  // The search: the first record at or after text in the search component (the last record
  // when there is none), on a page found as find() finds it.
  void search(std::string_view text);
  void restore_range();

 private:
  bool fill_next();
  bool fill_previous();
  bool in_range();
  void position_end(int fill);
  void position_at(const PageEntry& e);
  PageEntry entry();
  void show();
  void show_row(int row, const std::string& text);

  Program& p_;
  const Table& t_;
  files::RecordFile& file_;
  console::Window& window_;
  int32_t& bar_;
  files::MemoryTable<PageEntry> buffer_;
  std::optional<KeyValue> range_;
};

}  // namespace talvex::engines
