// The screen skeletons the table and form descriptions share: a table's window with its column
// titles and the rules under them, labels with dot leaders, and an update form's window with its
// title box, field box, footer and write-failure texts. Each screen gives its own footer and key
// help; the skeleton only puts them in place.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engines/form.h"
#include "engines/screen.h"
#include "runtime/console/palette.h"

namespace talvex::engines {

// A column title on row 7 with a rule of width columns under it on row 8, from rule_col (0: the
// title's column; a title may start a column early, " Date" over a date).
struct Column {
  int col;
  std::string title;
  int width;
  int rule_col = 0;
};

// The window of a table: frame tag at tag_col (0: centred), the centred title, the column
// titles and rules, and the screen's key help lines.
Frame table_frame(std::string tag, Place window, int tag_col, std::string title,
                  const std::vector<Column>& columns, std::vector<Text> key_help);

// label followed by dots up to a colon in colon_col, the label starting at col.
std::string dotted(std::string_view label, int col, int colon_col);

// Where a form's parts stand inside its window: the message line on row 4, the footer line and
// the column of the last and delete-confirmation fields, which stand at the end of the field box.
struct FormPlace {
  Place window;
  int message_col;
  Text footer;
  int end_col;
};

// The footer of the plain update forms.
inline constexpr const char* kFormFooter = "Ctrl-Enter = Accept, Ctrl-Esc = Abort.";

// An update form of file without its fields: the title box (title on row 3, message line on row
// 4), the box of the data fields down to two rows above the footer, and the stop-dialog texts of
// a failed add, change and delete of the file named by stem ("Ved endring i COUNTRY").
Form form(std::string tag, std::string title, files::RecordFile& file, std::string_view stem,
          const FormPlace& place);

}  // namespace talvex::engines
