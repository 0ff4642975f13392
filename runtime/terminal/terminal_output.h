// Screen images to terminal bytes. Keeps the cells it last sent and writes only what changed:
// changed runs of cells, a cursor move only where the next change is not where the cursor already
// stands, a colour code only where the colour changes. No I/O: the backend writes the bytes.
//
// The 25x80 screen is centred in a larger terminal; a smaller one gets a notice instead until it
// is resized. Each cell's character is sent as UTF-8, or where the locale's character set is not
// UTF-8 (the terminal then decodes none), as ASCII: lines and frames through the terminal's
// line-drawing set (DEC special graphics), every other character as its ASCII letter. The PC
// colours become ANSI colours, bright ones through 90-97/100-107, or on the Linux console through
// bold and blink, which that console shows as bright foreground and background. Where the
// terminal takes more, the 16 PC colours go as their own RGB values or their nearest entries of
// the 256-colour palette, so that a terminal's theme cannot change them.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "runtime/console/backend.h"
#include "runtime/terminal/terminal_probe.h"

namespace talvex::terminal {

// The entry of the 6x6x6 cube (16..231) or the grey ramp (232..255) nearest c (each PC colour,
// kPcColours in terminal_probe.h, goes as its nearest); never 0..15, which the terminal's theme
// defines.
int nearest_256(Rgb c);

class TerminalOutput {
 public:
  explicit TerminalOutput(bool linux_console = false) : linux_console_(linux_console) {}
  bool linux_console() const { return linux_console_; }
  // How colours are sent from the next render on; the Linux console's own way is for 16.
  void set_colour_mode(ColourMode mode);
  // Whether characters go out as UTF-8 (the default) or in ASCII and the line-drawing set.
  void set_utf8(bool utf8);
  bool utf8() const { return utf8_; }

  // The terminal's size in rows and columns; the next render draws everything anew.
  void resize(int rows, int cols);
  // Forgets what the terminal shows, so that the next render draws everything.
  void invalidate();
  // Whether the screen fits into the terminal.
  bool fits() const { return rows_ >= console::kRows && cols_ >= console::kCols; }

  // Appends to out the bytes that make the terminal show image.
  void render(const console::ScreenImage& image, std::string& out);

 private:
  void render_notice(std::string& out);
  void render_row(const console::ScreenImage& image, int row, std::string& out);
  void bridge_gap(const console::ScreenImage& image, int row, int from, int to, std::string& out);
  void render_cursor(const console::ScreenImage& image, std::string& out);
  void move_to(int row, int col, std::string& out);
  void put(const console::Cell& cell, std::string& out);
  // Appends ch's bytes to out; in ASCII, whether they are letters of the line-drawing set.
  bool encode(char32_t ch, std::string& out) const;
  void select_line_drawing(bool on, std::string& out);
  void set_attr(uint8_t attr, std::string& out);

  bool linux_console_;
  ColourMode colour_mode_ = ColourMode::indexed16;
  bool utf8_ = true;
  int rows_ = console::kRows;
  int cols_ = console::kCols;
  int top_ = 0;  // terminal row and column (0-based) of the screen's first cell
  int left_ = 0;

  // What the terminal shows; nullopt when unknown (start, resize, notice).
  std::optional<console::ScreenImage> sent_;
  std::optional<uint8_t> attr_;  // the colours in effect, when known
  std::optional<bool> line_drawing_;  // in ASCII: the line-drawing set is in effect, when known
  int cur_row_ = -1;             // the terminal cursor (0-based, terminal coordinates); -1 unknown
  int cur_col_ = -1;
  std::optional<bool> cursor_shown_;
  bool notice_shown_ = false;
};

}  // namespace talvex::terminal
