// What the engines' descriptions share: the screen procedure a menu item or table calls and,
// for browse tables and update forms, the window with its frame, frame tag, title and fixed
// texts, and calculated displays. Coordinates inside a window are window coordinates: row 1,
// column 1 is its top-left corner (the frame).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/program.h"
#include "runtime/console/console.h"
#include "runtime/console/layout.h"
#include "runtime/console/palette.h"
#include "runtime/console/window.h"

namespace talvex::engines {

using data::Program;

// A screen procedure: TBLCOU1, UPDCOU, ... Plain functions convert to it; tests pass lambdas.
using Procedure = std::function<void(Program&)>;

// A window's place on the screen (1-based) and its base colour.
struct Place {
  int row = 1, col = 1, rows = 25, cols = 80;
  uint8_t attr = console::kPlainAttr;
};

// A fixed text, written once when the window opens (labels, column titles, rules, key help).
struct Text {
  int row = 1, col = 1;
  std::string text{};  // UTF-8
};

// A frame inside the window (the title box and the field box of a form).
struct Box {
  int row = 1, col = 1, rows = 1, cols = 1;
  console::FrameStyle style = console::FrameStyle::Single;
};

// A display-only text derived from the buffers, shown again on every pass of the engine's loop.
struct Display {
  int row = 1, col = 1, width = 0;
  std::function<std::string()> source{};
};

// The window every table and form opens: its frame carries "<TAG>" on the top border; the title
// is centred on its row; then the boxes and texts.
struct Frame {
  std::string tag{};  // the procedure name: frame tag and help key of the screen
  Place window{};
  console::FrameStyle style = console::FrameStyle::Double;
  int tag_col = 0;  // column of the "<"; 0 centres the tag on the top border
  std::string title{};
  int title_row = 3;
  std::vector<Box> boxes{};
  std::vector<Text> texts{};
};

// Opens the window of a frame and draws everything fixed on it; closes when destroyed.
class FrameWindow {
 public:
  FrameWindow(console::Console& con, const Frame& frame);
  console::Window& window() { return window_; }

 private:
  console::Window window_;
};

// Where the "<" of a frame's tag stands on the screen (1-based screen row and column): what a
// screen beneath reads to tell whether this window is in front.
struct ScreenPlace {
  int row, col;
};
ScreenPlace tag_place(const Frame& frame);

// The window column where text stands centred between the side borders of a window cols wide,
// the extra blank of an odd spare width on the left (frame tags and titles).
int centred_col(int window_cols, std::string_view text);

// "─" repeated: the rule under a column title.
std::string rule(int width);

// Makes Ctrl-Esc and Ctrl-Enter the only completion keys of layout, which every engine does
// before each edit; with the extra keys of a description (anything with a .key) added.
void set_completion_keys(console::Layout& layout);
template <class ExtraKey>
void set_completion_keys(console::Layout& layout, const std::vector<ExtraKey>& extra) {
  set_completion_keys(layout);
  for (const ExtraKey& k : extra) layout.add_completion_key(k.key);
}

}  // namespace talvex::engines
