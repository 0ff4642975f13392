// The end procedure, the program's run and the stop dialog.
#include <utility>

#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/palette.h"
#include "runtime/console/window.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::console {

namespace {
// Runs the program's start function, then its end procedure, and lets the operator break off at a
// stop dialog. The two meet through ProgramEnd: Esc in the dialog throws it, the window and
// DialogScope unwind, and run_program catches it before it calls the end procedure.
constexpr int kStopRow = 9, kStopRows = 7, kStopWidth = 76;
}  // namespace

void Console::set_end_procedure(std::function<void()> procedure) { end_procedure_ = std::move(procedure); }

void Console::run_end_procedure() {
  if (end_done_ || !end_procedure_) return;
  // Set before the call, so a procedure that comes back here does not run again.
  end_done_ = true;
  end_procedure_();
}

void run_program(Console& con, const std::function<void()>& start) {
  try {
    start();
  } catch (const ProgramEnd&) {
  }
  con.run_end_procedure();
}

Console::DialogScope::DialogScope(Console& c)
    : con(c), colour(c.colour_), cursor_visible(c.cursor_visible_), field_cursor(c.field_cursor_),
      last_key(c.last_key_) {
  c.colour_.reset();
  c.cursor_visible_ = false;
  c.field_cursor_.reset();
}

Console::DialogScope::~DialogScope() {
  con.colour_ = colour;
  con.cursor_visible_ = cursor_visible;
  con.field_cursor_ = field_cursor;
  con.last_key_ = last_key;
}

void Console::stop_dialog(std::string_view message) {
  // Declared before the window, so it is destroyed after it, also when Esc leaves by exception.
  DialogScope scope(*this);
  Window w(*this, kStopRow, 1, kStopRows, kCols, kStopAttr);
  w.frame(FrameStyle::Double);
  // At most two lines: 100 characters give 76 and 24, and anything past 152 is dropped.
  for (int line = 0; line < 2 && static_cast<size_t>(line * kStopWidth) < text::utf8_length(message); ++line)
    w.write(2 + line, 3, text::slice(message, static_cast<size_t>(line * kStopWidth), kStopWidth));
  w.write(5, 3, text::centre("Esc = End the program, Enter = Continue", kStopWidth));
  for (;;) {
    int key = wait_key();
    if (key == keys::kEsc) throw ProgramEnd{};
    if (key == keys::kEnter) return;
    tone();
  }
}

}  // namespace talvex::console
