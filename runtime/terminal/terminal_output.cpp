// Terminal output: a diff of screen images against what was sent, as ANSI/VT sequences.
#include "runtime/terminal/terminal_output.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/text/cp437.h"
#include "runtime/text/transliteration.h"
#include "runtime/text/unicode.h"

namespace talvex::terminal {
namespace {

constexpr const char* kNoticeLines[] = {"TALVEX needs a terminal of 80 x 25 characters.",
                                        "Please make this one larger."};

void append_number(std::string& out, int n) { out += std::to_string(n); }

// The letters of the DEC special graphics set (terminfo's acsc) for the line, box and shade
// characters of the screens. The set has no double lines: they are drawn single. Sorted by code
// point, for binary search.
constexpr std::pair<char32_t, char> kLineDrawing[] = {
    {0x00A3, '}'}, {0x00B0, 'f'}, {0x00B1, 'g'}, {0x00B7, '~'}, {0x03C0, '{'}, {0x2219, '~'},
    {0x2260, '|'}, {0x2264, 'y'}, {0x2265, 'z'},
    {0x2500, 'q'}, {0x2502, 'x'}, {0x250C, 'l'}, {0x2510, 'k'}, {0x2514, 'm'}, {0x2518, 'j'},
    {0x251C, 't'}, {0x2524, 'u'}, {0x252C, 'w'}, {0x2534, 'v'}, {0x253C, 'n'},
    {0x2550, 'q'}, {0x2551, 'x'}, {0x2552, 'l'}, {0x2553, 'l'}, {0x2554, 'l'}, {0x2555, 'k'},
    {0x2556, 'k'}, {0x2557, 'k'}, {0x2558, 'm'}, {0x2559, 'm'}, {0x255A, 'm'}, {0x255B, 'j'},
    {0x255C, 'j'}, {0x255D, 'j'}, {0x255E, 't'}, {0x255F, 't'}, {0x2560, 't'}, {0x2561, 'u'},
    {0x2562, 'u'}, {0x2563, 'u'}, {0x2564, 'w'}, {0x2565, 'w'}, {0x2566, 'w'}, {0x2567, 'v'},
    {0x2568, 'v'}, {0x2569, 'v'}, {0x256A, 'n'}, {0x256B, 'n'}, {0x256C, 'n'},
    {0x2591, 'a'}, {0x2592, 'a'}, {0x2593, 'a'}, {0x25C6, '`'},
};
static_assert(text::sorted_by_code_point(kLineDrawing));

// The line-drawing letter of u; 0 for a character the set lacks.
char line_drawing_letter(char32_t u) {
  const char* letter = text::find_code_point(kLineDrawing, u);
  return letter ? *letter : 0;
}

int fg_code(int colour) { return (colour < 8 ? 30 : 90) + kAnsiOfPc[colour & 7]; }
int bg_code(int colour) { return (colour < 8 ? 40 : 100) + kAnsiOfPc[colour & 7]; }

int distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// One half of a colour code: SGR 38/48 with the palette entry or the RGB value, or 30../40..
void append_colour(std::string& out, int colour, bool foreground, ColourMode mode) {
  if (mode == ColourMode::indexed16) {
    append_number(out, foreground ? fg_code(colour) : bg_code(colour));
    return;
  }
  out += foreground ? "38;" : "48;";
  const Rgb& c = kPcColours[static_cast<size_t>(colour)];
  if (mode == ColourMode::palette256) {
    static const std::array<int, 16> nearest = [] {
      std::array<int, 16> table{};
      for (size_t i = 0; i < table.size(); ++i) table[i] = nearest_256(kPcColours[i]);
      return table;
    }();
    out += "5;";
    append_number(out, nearest[static_cast<size_t>(colour)]);
    return;
  }
  out += "2;";
  append_number(out, c.r);
  out += ';';
  append_number(out, c.g);
  out += ';';
  append_number(out, c.b);
}

}  // namespace

int nearest_256(Rgb c) {
  int best = 16, best_distance = distance(c, {0, 0, 0});
  for (int i = 16; i < 256; ++i) {
    Rgb entry{};
    if (i < 232) {
      int n = i - 16;
      entry = {kCubeLevels[static_cast<size_t>(n / 36)], kCubeLevels[static_cast<size_t>(n / 6 % 6)],
               kCubeLevels[static_cast<size_t>(n % 6)]};
    } else {
      int grey = 8 + 10 * (i - 232);
      entry = {grey, grey, grey};
    }
    if (int d = distance(c, entry); d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

void TerminalOutput::set_colour_mode(ColourMode mode) {
  colour_mode_ = mode;
  invalidate();
}

void TerminalOutput::set_utf8(bool utf8) {
  utf8_ = utf8;
  invalidate();
}

void TerminalOutput::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  top_ = std::max(0, (rows - console::kRows) / 2);
  left_ = std::max(0, (cols - console::kCols) / 2);
  notice_shown_ = false;
  invalidate();
}

void TerminalOutput::invalidate() {
  sent_.reset();
  attr_.reset();
  line_drawing_.reset();
  cur_row_ = cur_col_ = -1;
  cursor_shown_.reset();
}

void TerminalOutput::render(const console::ScreenImage& image, std::string& out) {
  if (!fits()) {
    if (!notice_shown_) render_notice(out);
    return;
  }
  if (!sent_) {
    out += "\x1b[0m\x1b[2J";
    attr_.reset();
  }
  for (int row = 1; row <= console::kRows; ++row) render_row(image, row, out);
  render_cursor(image, out);
  sent_ = image;
}

void TerminalOutput::render_notice(std::string& out) {
  invalidate();
  out += "\x1b[0m\x1b[?25l\x1b[2J";
  cursor_shown_ = false;
  if (!utf8_) select_line_drawing(false, out);
  int line_count = static_cast<int>(std::size(kNoticeLines));
  for (int i = 0; i < std::min(rows_, line_count); ++i) {
    move_to(i, 0, out);
    std::string_view line = kNoticeLines[i];
    out += line.substr(0, static_cast<size_t>(std::max(0, cols_)));
  }
  cur_row_ = cur_col_ = -1;
  notice_shown_ = true;
}

// Writes the changed cells of one row.
void TerminalOutput::render_row(const console::ScreenImage& image, int row, std::string& out) {
  if (sent_ && std::memcmp(&sent_->at(row, 1), &image.at(row, 1), sizeof(console::Cell) * console::kCols) == 0) return;
  int term_row = top_ + row - 1;
  for (int col = 1; col <= console::kCols; ++col) {
    const console::Cell& cell = image.at(row, col);
    if (sent_ && sent_->at(row, col) == cell) continue;
    int term_col = left_ + col - 1;
    if (cur_row_ == term_row) bridge_gap(image, row, col - (term_col - cur_col_), col, out);
    move_to(term_row, term_col, out);
    put(cell, out);
  }
}

// The cursor stands on the row before an unchanged gap (columns from..to-1) and a change:
// writes the gap over when it is in the current colours and shorter than a cursor move.
void TerminalOutput::bridge_gap(const console::ScreenImage& image, int row, int from, int to,
                                std::string& out) {
  constexpr int kLongestGap = 4;
  if (from < 1 || from >= to || to - from > kLongestGap || !attr_ || (!utf8_ && !line_drawing_)) return;
  std::string gap;
  for (int c = from; c < to; ++c) {
    if (image.at(row, c).attr != *attr_) return;
    if (encode(image.at(row, c).ch, gap) != line_drawing_.value_or(false)) return;
  }
  size_t move_size = 3 + (to - from > 1 ? std::to_string(to - from).size() : 0);  // CSI n C
  if (gap.size() > move_size) return;
  out += gap;
  cur_col_ += to - from;
}

void TerminalOutput::render_cursor(const console::ScreenImage& image, std::string& out) {
  bool show = image.cursor_visible;
  if (show) {
    int row = std::clamp(image.cursor_row, 1, console::kRows);
    int col = std::clamp(image.cursor_col, 1, console::kCols);
    move_to(top_ + row - 1, left_ + col - 1, out);
  }
  if (cursor_shown_ != show) {
    out += show ? "\x1b[?25h" : "\x1b[?25l";
    cursor_shown_ = show;
  }
}

void TerminalOutput::move_to(int row, int col, std::string& out) {
  if (row == cur_row_ && col == cur_col_) return;
  out += "\x1b[";
  if (row == cur_row_ && cur_col_ >= 0 && col > cur_col_) {
    int n = col - cur_col_;
    if (n > 1) append_number(out, n);
    out += 'C';
  } else {
    if (row > 0 || col > 0) append_number(out, row + 1);
    if (col > 0) {
      out += ';';
      append_number(out, col + 1);
    }
    out += 'H';
  }
  cur_row_ = row;
  cur_col_ = col;
}

void TerminalOutput::put(const console::Cell& cell, std::string& out) {
  set_attr(cell.attr, out);
  std::string bytes;
  bool line_drawing = encode(cell.ch, bytes);
  if (!utf8_) select_line_drawing(line_drawing, out);
  out += bytes;
  // In the last column the cursor waits to wrap; where it then stands differs between terminals.
  if (++cur_col_ >= cols_) cur_row_ = cur_col_ = -1;
}

bool TerminalOutput::encode(char32_t ch, std::string& out) const {
  if (utf8_) {
    text::append_utf8(out, ch);
    return false;
  }
  if (char letter = line_drawing_letter(ch)) {
    out += letter;
    return true;
  }
  out += ch < 0x20 || ch == 0x7F ? '?' : text::ascii_letter(ch);
  return false;
}

// ESC ( 0 and ESC ( B designate the line-drawing set and ASCII as G0, the set in use without a
// shift: what terminfo's smacs and rmacs are for xterm, VTE, konsole, rxvt, st, kitty,
// alacritty, tmux and screen.
void TerminalOutput::select_line_drawing(bool on, std::string& out) {
  if (line_drawing_ == on) return;
  out += on ? "\x1b(0" : "\x1b(B";
  line_drawing_ = on;
}

void TerminalOutput::set_attr(uint8_t attr, std::string& out) {
  if (attr_ == attr) return;
  int fg = attr & 0x0F;
  int bg = attr >> 4;
  out += "\x1b[";
  if (linux_console_ && colour_mode_ == ColourMode::indexed16) {
    out += fg >= 8 ? "0;1;" : "0;";
    if (bg >= 8) out += "5;";
    append_number(out, fg_code(fg & 7));
    out += ';';
    append_number(out, bg_code(bg & 7));
  } else {
    bool fg_changes = !attr_ || (*attr_ & 0x0F) != fg;
    bool bg_changes = !attr_ || (*attr_ >> 4) != bg;
    if (fg_changes) append_colour(out, fg, true, colour_mode_);
    if (fg_changes && bg_changes) out += ';';
    if (bg_changes) append_colour(out, bg, false, colour_mode_);
  }
  out += 'm';
  attr_ = attr;
}

}  // namespace talvex::terminal
