// The virtual screen and its output operations; the keyboard is in console_keys.cpp, the
// procedures the console calls in console_procs.cpp.
#include "runtime/console/console.h"

#include <algorithm>
#include <cstdlib>

namespace talvex::console {

namespace {

// Box-drawing characters of code page 437: corners top-left, top-right, bottom-left,
// bottom-right, then horizontal and vertical lines.
struct Box {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr Box kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr Box kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

}  // namespace

Console::Console(Backend& backend) : backend_(backend) {}

void Console::put(int row, int col, uint8_t ch, std::optional<uint8_t> attr) {
  if (!on_screen(row, col)) return;
  Cell& c = cell(row, col);
  c.ch = ch;
  if (colour_) c.attr = *colour_;
  else if (attr) c.attr = *attr;
}

void Console::write(int row, int col, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    put(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), std::nullopt);
}

void Console::write(int row, int col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    put(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

void Console::blank() { blank(1, 1, kRows, kCols); }

void Console::blank(int row, int col, int rows, int cols) {
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c) put(r, c, ' ', std::nullopt);
}

void Console::blank(int row, int col, int rows, int cols, uint8_t attr) {
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c) put(r, c, ' ', attr);
}

void Console::paint(int row, int col, int rows, int cols, uint8_t attr) {
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c)
      if (on_screen(r, c)) cell(r, c).attr = attr;
}

void Console::scroll(int row, int col, int rows, int cols, int count) {
  if (count == 0 || rows <= 0) return;
  int n = std::min(std::abs(count), rows);
  auto copy_row = [&](int to, int from) {
    for (int c = col; c < col + cols; ++c)
      if (on_screen(to, c) && on_screen(from, c)) cell(to, c) = cell(from, c);
  };
  if (count > 0) {
    for (int r = row; r < row + rows - n; ++r) copy_row(r, r + n);
    blank(row + rows - n, col, n, cols);
  } else {
    for (int r = row + rows - 1; r >= row + n; --r) copy_row(r, r - n);
    blank(row, col, n, cols);
  }
}

void Console::frame(int row, int col, int rows, int cols, FrameStyle style) {
  const Box& b = style == FrameStyle::Double ? kDouble : kSingle;
  int bottom = row + rows - 1, right = col + cols - 1;
  for (int c = col + 1; c < right; ++c) {
    put(row, c, b.h, std::nullopt);
    put(bottom, c, b.h, std::nullopt);
  }
  for (int r = row + 1; r < bottom; ++r) {
    put(r, col, b.v, std::nullopt);
    put(r, right, b.v, std::nullopt);
  }
  put(row, col, b.tl, std::nullopt);
  put(row, right, b.tr, std::nullopt);
  put(bottom, col, b.bl, std::nullopt);
  put(bottom, right, b.br, std::nullopt);
}

std::string Console::read_text(int row, int col, int length) const { return image_.text(row, col, length); }

uint8_t Console::attr_at(int row, int col) const {
  return on_screen(row, col) ? image_.at(row, col).attr : 0;
}

void Console::cursor_off() { cursor_visible_ = false; }

void Console::cursor(int row, int col) {
  cursor_visible_ = true;
  cursor_row_ = row;
  cursor_col_ = col;
}

void Console::present() {
  image_.cursor_visible = field_cursor_ || cursor_visible_;
  image_.cursor_row = field_cursor_ ? field_cursor_->first : cursor_row_;
  image_.cursor_col = field_cursor_ ? field_cursor_->second : cursor_col_;
  backend_.present(image_);
}

void Console::tone(int hz, int hundredths) { backend_.beep(hz, hundredths); }

void Console::sound(int hz, int hundredths) { backend_.tone(hz, hundredths); }

}  // namespace talvex::console
