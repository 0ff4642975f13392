#include "reference/screens.h"

namespace talvex::reference {

std::string dotted(std::string_view label, int col, int colon_col) {
  std::string text(label);
  int dots = colon_col - col - static_cast<int>(label.size());
  if (dots > 0) text.append(static_cast<size_t>(dots), '.');
  return text + ":";
}

engines::Frame table_frame(std::string tag, engines::Place window, int tag_col, std::string title,
                           const std::vector<Column>& columns, const KeyHelp& help) {
  engines::Frame f;
  f.tag = std::move(tag);
  f.window = window;
  f.tag_col = tag_col;
  f.title = std::move(title);
  for (const Column& c : columns) {
    f.texts.push_back({7, c.col, c.title});
    f.texts.push_back({8, c.col, engines::rule(c.width)});
  }
  std::string moves = "PgUp, PgDn, Home, End, \x18, \x19";
  moves += help.with_f1 ? ", F1 = Help." : ".";
  f.texts.push_back({help.row, help.col, "ENTER = Edit, INS = Create, DEL = Delete."});
  f.texts.push_back({help.row + 1, help.keys_col, moves});
  return f;
}

engines::Form form(std::string tag, std::string title, files::RecordFile& file,
                   std::string_view stem, const FormPlace& place) {
  engines::Form f;
  f.frame.tag = std::move(tag);
  f.frame.window = place.window;
  f.frame.title = std::move(title);
  int inner = place.window.cols - 4;
  f.frame.boxes = {{2, 3, 4, inner}, {6, 3, place.footer_row - 7, inner}};
  f.frame.texts = {{place.footer_row, place.footer_col, "Ctrl-Enter = Accept, Ctrl-Esc = Abort."}};
  f.file = &file;
  f.message_row = 4;
  f.message_col = place.message_col;
  f.end_row = place.footer_row - 3;
  f.end_col = place.end_col;
  std::string s(stem);
  f.write_failure = {"Ved oppretting til " + s, "Ved endring i " + s, "Ved sletting fra " + s};
  return f;
}

}  // namespace talvex::reference
