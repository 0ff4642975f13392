// The end procedure, the program's run and the stop dialog.
#include <utility>

#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/window.h"
#include "runtime/text/strings.h"

namespace talvex::console {

namespace {
constexpr uint8_t kStopAttr = 0x4F;  // bright white on red
constexpr int kStopRow = 9, kStopRows = 7, kStopWidth = 76;
}  // namespace

void Console::set_end_procedure(std::function<void()> procedure) { end_procedure_ = std::move(procedure); }

void Console::run_end_procedure() {
  if (end_done_ || !end_procedure_) return;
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

void Console::stop_dialog(std::string_view message) {
  Window w(*this, kStopRow, 1, kStopRows, kCols, kStopAttr);
  w.frame(FrameStyle::Double);
  std::optional<uint8_t> saved = colour_;
  colour_.reset();
  for (int line = 0; line < 2 && static_cast<size_t>(line * kStopWidth) < message.size(); ++line)
    w.write(2 + line, 3, message.substr(static_cast<size_t>(line * kStopWidth), kStopWidth));
  w.write(5, 3, text::centre("Esc = End the program, Enter = Continue", kStopWidth));
  bool was_visible = cursor_visible_;
  cursor_visible_ = false;
  for (;;) {
    int key = wait_key();
    if (key == keys::kEsc) throw ProgramEnd{};
    if (key == keys::kEnter) break;
    tone();
  }
  cursor_visible_ = was_visible;
  colour_ = saved;
}

}  // namespace talvex::console
