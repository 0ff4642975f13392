// What the reference tables and forms have in common: their colours, the window of a table with
// its column titles and key help, dotted labels, and a form with its title box, field box,
// footer and write-failure texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engines/form.h"
#include "engines/screen.h"

namespace talvex::reference {

inline constexpr uint8_t kTableAttr = 0x3B;  // light cyan on cyan
inline constexpr uint8_t kFormAttr = 0x5F;   // bright white on magenta

// A column title on row 7 with a rule of width columns under it on row 8.
struct Column {
  int col;
  std::string title;
  int width;
};

// The two key-help lines under a table's list: the edit keys at (row, col), the movement keys at
// (row + 1, keys_col), ending in ", F1 = Help." or ".".
struct KeyHelp {
  int row, col, keys_col;
  bool with_f1 = false;
};

// The window of a table: frame tag at tag_col (0: centred), title, column titles, key help.
engines::Frame table_frame(std::string tag, engines::Place window, int tag_col, std::string title,
                           const std::vector<Column>& columns, const KeyHelp& help);

// label followed by dots up to a colon in colon_col, the label starting at col.
std::string dotted(std::string_view label, int col, int colon_col);

// Where a form's parts stand inside its window: the message line on row 4, the footer
// "Ctrl-Enter = Accept, Ctrl-Esc = Abort." and the column of the last and delete-confirmation
// fields, which stand at the end of the field box.
struct FormPlace {
  engines::Place window;
  int message_col;
  int footer_row, footer_col;
  int end_col;
};

// An update form of file without its fields: the title box (title on row 3, message line on row
// 4), the box of the data fields down to two rows above the footer, and the stop-dialog texts of
// a failed add, change and delete of the file named by stem ("Ved endring i COUNTRY").
engines::Form form(std::string tag, std::string title, files::RecordFile& file,
                   std::string_view stem, const FormPlace& place);

}  // namespace talvex::reference
