// A strict model of the terminal features the output uses, for replaying its bytes in tests:
// cursor position (CUP, CUF), erase display, SGR colours (with bold and blink for the Linux
// console), cursor visibility, UTF-8 text with xterm's delayed wrap at the last column, and the
// DEC line-drawing set as G0 (ESC ( 0, ESC ( B), whose letters it records as the single-line
// box characters they draw. Any other
// byte or sequence is recorded as an error, so the test sees output it did not expect.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::terminal::testing {

class ReplayTerminal {
 public:
  struct Glyph {
    char32_t ch = U' ';
    int fg = -1;  // ANSI colour 0..15, -1 the terminal's default
    int bg = -1;
    bool operator==(const Glyph&) const = default;
  };

  ReplayTerminal(int rows, int cols) : rows_(rows), cols_(cols), cells_(rows * cols) {}

  void feed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }

  const Glyph& at(int row, int col) const { return cells_[row * cols_ + col]; }  // 0-based
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool cursor_visible() const { return cursor_visible_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  size_t step(std::string_view s, size_t i) {
    auto b = static_cast<uint8_t>(s[i]);
    if (b == 0x1B) return sequence(s, i);
    if (b < 0x20 || b == 0x7F) {
      errors_.push_back("control byte " + std::to_string(b));
      return i + 1;
    }
    int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t u = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < s.size(); ++k) u = (u << 6) | (s[i + k] & 0x3F);
    print(line_drawing_ ? drawn(u) : u);
    return i + 1 + extra;
  }

  void print(char32_t u) {
    if (wrap_pending_) {
      wrap_pending_ = false;
      col_ = 0;
      if (++row_ >= rows_) {
        errors_.push_back("scrolled");
        row_ = rows_ - 1;
      }
    }
    cells_[row_ * cols_ + col_] = {u, bold_ && fg_ >= 0 && fg_ < 8 ? fg_ + 8 : fg_,
                                   blink_ && bg_ >= 0 && bg_ < 8 ? bg_ + 8 : bg_};
    if (col_ == cols_ - 1) wrap_pending_ = true;
    else ++col_;
  }

  // What a letter of the line-drawing set shows: the lines and the shade; others as themselves.
  static char32_t drawn(char32_t u) {
    constexpr std::string_view kLetters = "qxlkmjtuwvna";
    constexpr char32_t kDrawn[] = {U'─', U'│', U'┌', U'┐', U'└', U'┘', U'├', U'┤', U'┬', U'┴', U'┼', U'▒'};
    size_t k = u < 0x80 ? kLetters.find(static_cast<char>(u)) : std::string_view::npos;
    return k == std::string_view::npos ? u : kDrawn[k];
  }

  size_t sequence(std::string_view s, size_t i) {
    if (i + 2 < s.size() && s[i + 1] == '(' && (s[i + 2] == '0' || s[i + 2] == 'B')) {
      line_drawing_ = s[i + 2] == '0';
      return i + 3;
    }
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      errors_.push_back("escape without CSI");
      return i + 1;
    }
    size_t j = i + 2;
    bool private_mode = j < s.size() && s[j] == '?';
    if (private_mode) ++j;
    std::vector<int> p(1, -1);
    for (; j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';'); ++j) {
      if (s[j] == ';') p.push_back(-1);
      else p.back() = (p.back() < 0 ? 0 : p.back() * 10) + (s[j] - '0');
    }
    if (j >= s.size()) {
      errors_.push_back("unfinished sequence");
      return j;
    }
    apply(private_mode, p, s[j]);
    return j + 1;
  }

  void apply(bool private_mode, const std::vector<int>& p, char final) {
    auto arg = [&](size_t k, int def) { return k < p.size() && p[k] >= 0 ? p[k] : def; };
    wrap_pending_ = false;
    if (private_mode && p[0] == 25 && (final == 'h' || final == 'l')) {
      cursor_visible_ = final == 'h';
    } else if (private_mode) {
      errors_.push_back("private mode " + std::to_string(p[0]));
    } else if (final == 'H') {
      row_ = arg(0, 1) - 1;
      col_ = arg(1, 1) - 1;
    } else if (final == 'C') {
      col_ = std::min(cols_ - 1, col_ + arg(0, 1));
    } else if (final == 'J' && arg(0, 0) == 2) {
      for (Glyph& g : cells_) g = {U' ', fg_, bg_};
    } else if (final == 'm') {
      for (size_t k = 0; k < p.size(); ++k) sgr(arg(k, 0));
    } else {
      errors_.push_back(std::string("sequence ") + final);
    }
  }

  void sgr(int code) {
    if (code == 0) {
      fg_ = bg_ = -1;
      bold_ = blink_ = false;
    } else if (code == 1) bold_ = true;
    else if (code == 5) blink_ = true;
    else if (code >= 30 && code <= 37) fg_ = code - 30;
    else if (code >= 40 && code <= 47) bg_ = code - 40;
    else if (code >= 90 && code <= 97) fg_ = code - 90 + 8;
    else if (code >= 100 && code <= 107) bg_ = code - 100 + 8;
    else errors_.push_back("SGR " + std::to_string(code));
  }

  int rows_;
  int cols_;
  std::vector<Glyph> cells_;
  int row_ = 0;
  int col_ = 0;
  bool wrap_pending_ = false;
  int fg_ = -1;
  int bg_ = -1;
  bool bold_ = false;
  bool blink_ = false;
  bool cursor_visible_ = true;
  bool line_drawing_ = false;
  std::vector<std::string> errors_;
};

}  // namespace talvex::terminal::testing
