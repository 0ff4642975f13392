// The virtual screen and its output operations; the keyboard is in console_keys.cpp, the
// procedures the console calls in console_procs.cpp.
#include "runtime/console/console.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/text/cp437.h"
#include "runtime/text/unicode.h"

namespace talvex::console {

namespace {

// Box-drawing characters: corners top-left, top-right, bottom-left, bottom-right, then
// horizontal and vertical lines.
struct Box {
  char32_t tl, tr, bl, br, h, v;
};
constexpr Box kSingle{U'┌', U'┐', U'└', U'┘', U'─', U'│'};
constexpr Box kDouble{U'╔', U'╗', U'╚', U'╝', U'═', U'║'};

// What a cell shows for a character other than printable ASCII: a control as its code-page-437
// glyph (byte 24 is an up arrow, 0 a blank), a character of other than one cell as '?', so that
// every cell is one terminal cell and no control reaches the terminal.
char32_t shown_beyond_ascii(char32_t ch) {
  if (ch < 0x20 || ch == 0x7F) return text::cp437_to_unicode(static_cast<uint8_t>(ch));
  return text::is_one_cell(ch) ? ch : U'?';
}

inline char32_t shown(char32_t ch) { return ch >= 0x20 && ch < 0x7F ? ch : shown_beyond_ascii(ch); }

// A cell takes what ch shows, and attr when there is one.
inline void set(Cell& c, char32_t ch, std::optional<uint8_t> attr) {
  c.ch = shown(ch);
  if (attr) c.attr = *attr;
}

}  // namespace

Console::Console(Backend& backend) : backend_(backend) {}

void Console::put(int row, int col, char32_t ch, std::optional<uint8_t> attr) {
  if (on_screen(row, col)) set(cell(row, col), ch, colour_ ? std::optional(*colour_) : attr);
}

// Each character of the UTF-8 text in a cell of its own, from col on.
void Console::put_text(int row, int col, std::string_view text, std::optional<uint8_t> attr) {
  std::optional<uint8_t> colours = colour_ ? colour_ : attr;
  for (size_t i = 0; i < text.size(); ++col) {
    auto b = static_cast<uint8_t>(text[i]);
    char32_t ch = b < 0x80 ? (++i, b) : text::decode_utf8(text, i);
    if (on_screen(row, col)) set(cell(row, col), ch, colours);
  }
}

void Console::write(int row, int col, std::string_view text) { put_text(row, col, text, std::nullopt); }

void Console::write(int row, int col, std::string_view text, uint8_t attr) { put_text(row, col, text, attr); }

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
