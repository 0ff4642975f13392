// The shared screen skeletons of tables and forms.
#include "engines/skeleton.h"

namespace talvex::engines {

// Works out rows, columns and leader dots from a screen's own measures and hands back plain
// descriptions by value; nothing is drawn or opened here.
std::string dotted(std::string_view label, int col, int colon_col) {
  std::string text(label);
  // A four-letter label at column 5 with its colon in 15 gets 6 dots, in columns 9 to 14. A label
  // that reaches colon_col gets none, and its colon follows it directly.
  int dots = colon_col - col - static_cast<int>(label.size());
  if (dots > 0) text.append(static_cast<size_t>(dots), '.');
  return text + ":";
}

Frame table_frame(std::string tag, Place window, int tag_col, std::string title,
                  const std::vector<Column>& columns, std::vector<Text> key_help) {
  Frame f;
  f.tag = std::move(tag);
  f.window = window;
  f.tag_col = tag_col;
  f.title = std::move(title);
  for (const Column& c : columns) {
    f.texts.push_back({7, c.col, c.title});
    f.texts.push_back({8, c.rule_col > 0 ? c.rule_col : c.col, rule(c.width)});
  }
  for (Text& t : key_help) f.texts.push_back(std::move(t));
  return f;
}

Form form(std::string tag, std::string title, files::RecordFile& file, std::string_view stem,
          const FormPlace& place) {
  Form f;
  f.frame.tag = std::move(tag);
  f.frame.window = place.window;
  f.frame.title = std::move(title);
  int inner = place.window.cols - 4;
  int footer_row = place.footer.row;
  // With the footer on row 20 the field box has 13 rows, 6 to 18, so end_row below becomes 17, the
  // last row inside its border.
  f.frame.boxes = {{.row = 2, .col = 3, .rows = 4, .cols = inner},
                   {.row = 6, .col = 3, .rows = footer_row - 7, .cols = inner}};
  f.frame.texts = {place.footer};
  // Only the address is kept, so file must outlive the form.
  f.file = &file;
  f.message_row = 4;
  f.message_col = place.message_col;
  f.end_row = footer_row - 3;
  f.end_col = place.end_col;
  std::string s(stem);
  f.write_failure = {"Ved oppretting til " + s, "Ved endring i " + s, "Ved sletting fra " + s};
  return f;
}

}  // namespace talvex::engines
