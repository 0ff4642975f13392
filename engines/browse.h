// The browse-table engine: every list of records on the screen runs here.
//
// A table is a description (Table) and run_table(). It shows one page of a file in the order of
// one key, a selector bar over the rows, an incremental search above them, and calls its update
// procedure for Ins (ACTION 1), Enter (2) and Del (3). Called with ACTION 4 it is a lookup: Enter
// returns the highlighted record in the buffer with ACTION 0; leaving returns ACTION 4.
//
// Window fields: 1 and 2 are pass-through fields before the search field and before the list;
// 3 is the list (a point field whose value is the bar row). Only the rows of the page are ever
// read: the page buffer holds, per row, its text, its record number and its key components.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engines/screen.h"
#include "runtime/console/binding.h"
#include "runtime/files/record_file.h"

namespace talvex::engines {

// An extra key of a table: the highlighted record is read into the buffer (when the list is
// current), the procedure runs, and the same page is shown again.
struct TableKey {
  int key = 0;
  Procedure action{};
};

struct Table {
  Frame frame{};
  files::RecordFile* file = nullptr;
  files::Key key{};
  // The key's components in order, as members of the file's buffer, e.g.
  // {&p.LOG.CALLSIGN, &p.LOG.QSO_ID}. The page buffer keeps these to find a row again.
  std::vector<files::Slot> components{};
  // Limits the table to the value its first component holds when the table starts; the search
  // then works on the second component.
  bool range = false;

  // The search field: the label, where the typed text is shown and how many characters it takes.
  // A numeric search component has a picture: the typed text is shown through it ("0000012"
  // for a QSO number) and taken as a number with its decimals.
  struct Search {
    Text label{};
    int row = 1, col = 1, length = 1;
    std::optional<console::NumberPicture> picture{};
  } search{};

  // N rows of W columns from (row, col); row(), called with a record in the buffer, gives the
  // text of its row (lookups into other files are allowed). RowText helps place the columns.
  struct List {
    int row = 1, col = 1, rows = 1, width = 1;
  } list{};
  std::function<std::string()> row{};

  // The form called for Ins, Enter and Del; none for a view-only table.
  Procedure update{};
  // Numbered files: a new record's number is the highest through key + 1 (1 when empty).
  struct Numbering {
    files::Key key;
    console::IntRef field;
  };
  std::optional<Numbering> numbering{};

  std::vector<TableKey> keys{};
  std::vector<Display> displays{};  // shown again every time the table waits for a key
  // Runs after the window opens, before the first page (totals computed from the file); the
  // range value is taken after it, so it may set it (a table over the contacts of one country).
  Procedure on_open{};
};

// Runs the table until Ctrl-Esc, Esc back to field 1, or a lookup choice.
void run_table(Program& p, const Table& table);

// The text of one row, placed by window columns: RowText r(list_col, width); r.put(30, "...").
class RowText {
 public:
  RowText(int list_col, int width) : col_(list_col), text_(static_cast<size_t>(width), U' ') {}
  // text over the row from screen column col, each character in one column; cut at its end.
  RowText& put(int col, std::string_view text);
  std::string str() const;

 private:
  int col_;
  std::u32string text_;  // by character, so that a put lands in its columns whatever the bytes
};

// A number as a picture shows it ("  7", "0000012", "27.555").
std::string format_number(console::IntRef value, console::NumberPicture picture);

}  // namespace talvex::engines
