// Screen images to terminal bytes. Keeps the cells it last sent and writes only what changed:
// changed runs of cells, a cursor move only where the next change is not where the cursor already
// stands, a colour code only where the colour changes. No I/O: the backend writes the bytes.
//
// The 25x80 screen is centred in a larger terminal; a smaller one gets a notice instead until it
// is resized. Characters are code page 437 sent as UTF-8 (the control-range glyphs too); the PC
// colours become ANSI colours, bright ones through 90-97/100-107, or on the Linux console through
// bold and blink, which that console shows as bright foreground and background.
#pragma once
#include <optional>
#include <string>

#include "runtime/console/backend.h"

namespace talvex::console {

class TerminalOutput {
 public:
  explicit TerminalOutput(bool linux_console = false) : linux_console_(linux_console) {}
  bool linux_console() const { return linux_console_; }

  // The terminal's size in rows and columns; the next render draws everything anew.
  void resize(int rows, int cols);
  // Forgets what the terminal shows, so that the next render draws everything.
  void invalidate();
  // Whether the screen fits into the terminal.
  bool fits() const { return rows_ >= kRows && cols_ >= kCols; }

  // Appends to out the bytes that make the terminal show image.
  void render(const ScreenImage& image, std::string& out);

 private:
  void render_notice(std::string& out);
  void render_row(const ScreenImage& image, int row, std::string& out);
  void bridge_gap(const ScreenImage& image, int row, int from, int to, std::string& out);
  void render_cursor(const ScreenImage& image, std::string& out);
  void move_to(int row, int col, std::string& out);
  void put(const Cell& cell, std::string& out);
  void set_attr(uint8_t attr, std::string& out);

  bool linux_console_;
  int rows_ = kRows;
  int cols_ = kCols;
  int top_ = 0;  // terminal row and column (0-based) of the screen's first cell
  int left_ = 0;

  // What the terminal shows; nullopt when unknown (start, resize, notice).
  std::optional<ScreenImage> sent_;
  std::optional<uint8_t> attr_;  // the colours in effect, when known
  int cur_row_ = -1;             // the terminal cursor (0-based, terminal coordinates); -1 unknown
  int cur_col_ = -1;
  std::optional<bool> cursor_shown_;
  bool notice_shown_ = false;
};

}  // namespace talvex::console
