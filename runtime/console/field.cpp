// What every field kind shares: place, number, help key, colours.
#include "runtime/console/fields.h"
#include "runtime/console/layout.h"
#include "runtime/console/palette.h"

namespace talvex::console {

// Gives the field kinds their common ground: coordinates relative to the layout become screen
// cells, and a colour not set on the field falls back to the layout's. Both are looked up at each
// call, so a later change of the layout's colours reaches fields without their own.
Field::Field(Layout& layout, int row, int col) : layout_(layout), row_(row), col_(col) {}

Field& Field::help(std::string_view key) {
  help_ = std::string(key.substr(0, 8));
  return *this;
}

Field& Field::colours(uint8_t normal, uint8_t active) {
  normal_ = normal;
  active_ = active;
  return *this;
}

Move Field::begin(Arrival) { return Move::None; }

bool Field::finish(Move, int) {
  read();
  return true;
}

Console& Field::con() const { return layout_.console(); }
// Both origins count from 1: row 1 of a layout at row 5 is screen row 5.
int Field::screen_row(int r) const { return layout_.row() + r - 1; }
int Field::screen_col(int c) const { return layout_.col() + c - 1; }

std::optional<uint8_t> Field::normal_attr() const { return normal_ ? normal_ : layout_.normal_; }
std::optional<uint8_t> Field::active_attr() const {
  if (active_) return active_;
  // The layout's active colour comes before the field's own normal one.
  return layout_.active_ ? layout_.active_ : normal_attr();
}

uint8_t Field::highlight_attr() const {
  return active_attr() && active_attr() != normal_attr() ? *active_attr() : kBarAttr;
}

void Field::put(int row, int col, std::string_view text, std::optional<uint8_t> attr) const {
  if (attr) con().write(screen_row(row), screen_col(col), text, *attr);
  else con().write(screen_row(row), screen_col(col), text);
}

}  // namespace talvex::console
