// Point fields: the bar over the rows of a list. Rows are filled by the program; the field reads
// the screen to tell an empty row (all blanks) from a filled one.
#include <algorithm>

#include "runtime/console/console.h"
#include "runtime/console/fields.h"
#include "runtime/console/keys.h"
#include "runtime/text/strings.h"

namespace talvex::console {

PointField::PointField(Layout& layout, int row, int col, int rows, int width, IntRef bar)
    : Field(layout, row, col), rows_(rows), width_(width), var_(bar) {
  // Without colours of its own the list keeps the colour it was drawn in, the bar reversed.
  if (!normal_attr()) normal_ = con().attr_at(screen_row(row), screen_col(col));
  if (active_attr() == normal_attr()) active_ = highlight_attr();
}

bool PointField::empty(int r) const {
  return text::trim(con().read_text(screen_row(row_ + r - 1), screen_col(col_), width_)).empty();
}

int PointField::next_filled(int from, int step) const {
  for (int r = from; r >= 1 && r <= rows_; r += step)
    if (!empty(r)) return r;
  return 0;
}

// The bar is painted only on a filled row: while it stands on an empty one (Down has taken it
// through the empty rows to the bottom, or the list has emptied) no row shows it.
void PointField::draw() {
  for (int r = 1; r <= rows_; ++r) {
    bool bar = r == bar_ && !empty(r);
    con().paint(screen_row(row_ + r - 1), screen_col(col_), 1, width_, bar ? *active_attr() : *normal_attr());
  }
}

void PointField::take_bar() {
  int64_t v = var_.get();
  bar_ = v >= 1 && v <= rows_ ? static_cast<int>(v) : 1;
}

void PointField::show() {
  take_bar();
  draw();
}

void PointField::read() { var_.set(bar_); }

Move PointField::begin(Arrival) {
  take_bar();
  if (empty(bar_)) {
    bar_ = next_filled(1, 1);
    if (bar_ == 0) {
      bar_ = 1;
      draw();  // a bar left from before the list emptied goes
      return Move::Forward;  // nothing to point at
    }
  }
  draw();
  return Move::None;
}

Move PointField::key(int& key) {
  Move move = Move::None;
  switch (key) {
    case keys::kUp: case keys::kShiftTab: case keys::kLeft: {
      int to = bar_ > 1 ? next_filled(bar_ - 1, -1) : 0;
      if (to == 0) move = key == keys::kUp ? Move::Stay : Move::Back;
      else bar_ = to;
      break;
    }
    case keys::kDown: case keys::kTab: case keys::kRight: {
      int to = bar_ < rows_ ? next_filled(bar_ + 1, 1) : 0;
      if (to == 0 && key == keys::kDown) {
        bar_ = rows_;  // through the empty rows to the bottom, where the list completes
        move = Move::Stay;
      } else if (to == 0) {
        move = Move::Forward;
      } else {
        bar_ = to;
      }
      break;
    }
    case keys::kHome: bar_ = std::max(next_filled(1, 1), 1); break;
    case keys::kEnd: bar_ = std::max(next_filled(rows_, -1), 1); break;
    case keys::kEsc: move = Move::Back; break;
    case keys::kEnter: case keys::kBackspace: case keys::kPgUp: case keys::kPgDn: case keys::kIns:
    case keys::kDel: case keys::kCtrlPgUp: case keys::kCtrlPgDn:
      move = Move::Stay;
      break;
    default:
      if (keys::is_printable(key) || key == 255) move = Move::Stay;  // a character for the table's search
      else con().tone();
  }
  draw();
  return move;
}

}  // namespace talvex::console
