// What the console layer needs of a device: show a screen image, deliver keys, keep time, sound.
// Two implementations: the terminal backend (a real tty) and the scripted backend (tests).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "runtime/console/palette.h"
#include "runtime/text/cp437.h"

namespace talvex::console {

constexpr int kRows = 25;
constexpr int kCols = 80;

// Whether a cell (1-based) lies on the screen; output beyond it is clipped.
constexpr bool on_screen(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }

// One character cell: a character that takes one cell (a code point) and a PC text attribute
// (foreground in the low four bits, background in the high four).
struct Cell {
  char32_t ch = U' ';
  uint8_t attr = kPlainAttr;
  uint8_t unused[3] = {};  // no padding, so that a run of cells compares as bytes
  bool operator==(const Cell&) const = default;
};
static_assert(std::has_unique_object_representations_v<Cell>);

// The whole 25x80 screen as the operator sees it, with the cursor.
struct ScreenImage {
  std::array<Cell, kRows * kCols> cells{};
  bool cursor_visible = false;
  int cursor_row = 1;  // 1-based, as every screen coordinate of the program
  int cursor_col = 1;
  Cell& at(int row, int col) { return cells[(row - 1) * kCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kCols + (col - 1)]; }
  // The characters shown from a place for length, cut at the screen's edge, as UTF-8.
  std::string text(int row, int col, int length) const {
    std::string out;
    for (int c = col; c < col + length && on_screen(row, c); ++c) text::append_utf8(out, at(row, c).ch);
    return out;
  }
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Makes the device show image (a terminal sends only what changed since the last call).
  virtual void present(const ScreenImage& image) = 0;

  // The next key code (keys.h), waiting at most timeout_hundredths (0 = do not wait);
  // 0 when none came. Input that maps to no key code is dropped.
  virtual int read_key(int timeout_hundredths) = 0;

  // Time of day as a stored time value (1..8,640,000) and today's day number (day 4 = 1801-01-01).
  virtual int32_t clock() = 0;
  virtual int32_t today() = 0;

  // The program polls in a loop and has nothing else to do for a moment: a device may wait briefly
  // (a hundredth or so) for input instead of letting the loop spin. The scripted backend's clock
  // already moves with every poll, so it does nothing here.
  virtual void nap() {}

  // A key typed within hundredths, waited for without presenting anything meanwhile (the screen
  // shown stays as it is): its code, or 0 when the time ran out. By default the program polls,
  // napping between polls, so that a scripted clock moves on; a device that can sleep until a
  // key or the end of the wait does.
  virtual int key_within(int hundredths);

  // Until the next wake_on, read_key also ends when fd is readable, giving 0 (a wake, not a key);
  // -1 watches the keyboard alone. A device that cannot watch a descriptor ignores it: the
  // console's wait then learns of it at the next key or timeout (the scripted backend's polls).
  virtual void wake_on(int /*fd*/) {}

  // Whether Ctrl-Enter and Ctrl-Esc arrive as keys of their own; where not, they come as Enter and
  // Esc, and the operator is told to use their second bindings, Ctrl-J and Ctrl-Q.
  virtual bool tells_ctrl_keys() const { return true; }

  // A tone of hz for hundredths; below 100 Hz a silent pause of that length. Returns when done,
  // after the tone that was sounding: the tones of a signal keep their order and timing.
  virtual void tone(int hz, int hundredths) = 0;

  // A beep of hz for hundredths that the program does not wait for (a refused key): started, and
  // returns at once. A device drops a beep that comes while a tone is sounding.
  virtual void beep(int hz, int hundredths) = 0;
};

}  // namespace talvex::console
