// The screen as text lines.
#include "tests/support/screen_dump.h"

#include "runtime/text/cp437.h"

namespace talvex::console {

std::string row_text(const ScreenImage& image, int row) {
  std::string out;
  for (int c = 1; c <= kCols; ++c) text::append_utf8(out, image.at(row, c).ch);
  return out;
}

std::string dump_screen(const ScreenImage& image) {
  std::string out = "   ";
  // Tens show their digit, the fives between them a plus: column 10 gives 1, 25 gives +, 80 gives
  // 8. The three blanks in front match the row number and its space.
  for (int c = 1; c <= kCols; ++c) out += c % 10 == 0 ? static_cast<char>('0' + c / 10 % 10) : c % 5 == 0 ? '+' : '.';
  out += '\n';
  for (int r = 1; r <= kRows; ++r) {
    std::string line = row_text(image, r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Rows 1 to 9 get a blank in front, so that their text starts in the same column as that of
    // rows 10 to 25.
    out += (r < 10 ? " " : "") + std::to_string(r) + " " + line + '\n';
  }
  return out;
}

}  // namespace talvex::console
