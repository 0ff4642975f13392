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

// What holds after every operation below (N = the table's list.rows):
//
// - Rows. Entries 1..count() are consecutive entries of the table's key, in key order, each with
//   its record number, key components and row text as read; count() <= N. With a range, every
//   entry's first component is the range value. A page built from the file as it stands holds
//   min(N, entries in the range): first() and last() fill from an end, next_page() from a full
//   page scrolls and stays full, and one from an empty page (find, same, search) that runs out
//   before N rows shows the last page instead, so a part page means the range has no more.
//   The page goes stale when the file changes beneath it; the table rebuilds it (find, same)
//   after every call that may write.
// - Screen. After each operation that shows the page, list row i shows entry i and the rows
//   after count() are blank: show() draws them all; step() on a full page scrolls the list and
//   draws the one new row.
// - Bar. bar (1..N) is the list field's variable: first() puts it on row 1; show() moves it to
//   the entry whose record number is target, if the page holds it, and leaves it alone otherwise
//   (last and step keep it; the point field may have it on a blank row, which get_record()
//   refuses). target is 0 after every show.
// - Edges and position. Each fill starts from a position set just before it: the start or end of
//   the key or range (position_end), just after the last entry (set_next) or just before the
//   first (set_previous), or at an entry (position_at, find, search). A fill stops at the end of
//   the key or at the first record outside the range. After an operation that shows the page
//   the record buffer is cleared and, with a range, holds the range value again; the file's
//   position is not used afterwards: the next operation sets its own. get_record() leaves the
//   record under the bar in the buffer.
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
  // Positions after the last entry / before the first one, for a page read from there
  // (next_page / previous_page); false on an empty page.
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
  // The page read again from its first entry after the file changed elsewhere: the bar stays on
  // its record while the page holds it, else on its row (the last filled one, when the page shrank).
  void refresh();

 private:
  bool set_beyond(bool forward, int reads);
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
