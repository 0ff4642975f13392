// The window of a table or form: frame, tag, centred title, boxes and fixed texts.
#include "engines/screen.h"

#include "runtime/console/keys.h"
#include "runtime/text/strings.h"

namespace talvex::engines {
namespace {

int tag_col(const Frame& f) {
  std::string tag = "<" + f.tag + ">";
  return f.tag_col > 0 ? f.tag_col : centred_col(f.window.cols, tag);
}

}  // namespace

// Both columns count from 1: window column 5 and tag column 3 give screen column 7.
ScreenPlace tag_place(const Frame& f) { return {f.window.row, f.window.col + tag_col(f) - 1}; }

// With 80 columns and 9 bytes of text, spare is 69 and the text starts at 37; text too long for
// the window starts at 2, beside the left border.
int centred_col(int window_cols, std::string_view text) {
  int spare = window_cols - 2 - static_cast<int>(text.size());
  return 2 + (spare > 0 ? (spare + 1) / 2 : 0);
}

FrameWindow::FrameWindow(console::Console& con, const Frame& f)
    : window_(con, f.window.row, f.window.col, f.window.rows, f.window.cols, f.window.attr) {
  // Drawn first, since the tag then overwrites part of its top border.
  window_.frame(f.style);
  window_.write(1, tag_col(f), "<" + f.tag + ">");
  std::string title(text::trim(f.title));
  if (!title.empty()) window_.write(f.title_row, centred_col(f.window.cols, title), title);
  for (const Box& b : f.boxes) window_.frame(b.row, b.col, b.rows, b.cols, b.style);
  for (const Text& t : f.texts) window_.write(t.row, t.col, t.text);
  con.cursor_off();
}

std::string rule(int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += "─";
  return out;
}

// Clearing drops the keys of an earlier edit, so extra keys must be added after this call.
void set_completion_keys(console::Layout& layout) {
  layout.clear_completion_keys();
  layout.add_completion_key(keys::kCtrlEsc);
  layout.add_completion_key(keys::kCtrlEnter);
}

}  // namespace talvex::engines
