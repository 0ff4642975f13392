// The message window, the timed wait and the type-ahead.
#include "services/messages.h"

#include <vector>

#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/palette.h"
#include "runtime/console/window.h"
#include "runtime/text/datetime.h"
#include "runtime/text/strings.h"

namespace talvex {

namespace {

constexpr int kRow = 23, kRows = 3, kFieldCol = 3, kFieldWidth = 76;
constexpr int32_t kShownFor = 500;     // hundredths an error, warning or information stays up

enum class Kind { Error, Warning, Information, Pause, Other };

// The kind of a message by its first characters, tested in this order.
Kind kind_of(std::string_view message) {
  std::string m = text::upper(message);
  auto starts = [&](std::string_view word) { return m.compare(0, word.size(), word) == 0; };
  if (starts("ERROR")) return Kind::Error;
  if (starts("WARNING")) return Kind::Warning;
  if (starts("INFO")) return Kind::Information;
  if (starts("PAUSE")) return Kind::Pause;
  return Kind::Other;
}

// Reads one key so that it goes no further; the screen beneath keeps its own last key.
void consume_key(console::Console& con) {
  int last = con.last_key();
  con.wait_key();
  con.set_last_key(last);
}

// The message window with text centred in its field.
void show_message(console::Window& window, std::string_view text) {
  window.console().cursor_off();
  window.write(2, kFieldCol, text::centre(text::fit(text, kFieldWidth), kFieldWidth), console::kMessageTextAttr);
}

}  // namespace

ProgressWindow::ProgressWindow(data::Program& p)
    : p_(p), window_(p.con, kRow, 1, kRows, console::kCols, console::kMessageAttr) {}

void ProgressWindow::show(std::string_view text) {
  show_message(window_, text);
  p_.con.present();
}

void MSG(data::Program& p, std::string_view message) {
  console::Console& con = p.con;
  console::Window window(con, kRow, 1, kRows, console::kCols, console::kMessageAttr);
  show_message(window, message);
  Kind kind = kind_of(message);
  if (kind == Kind::Error || kind == Kind::Pause) MORSE(p, "?");
  if (kind == Kind::Warning) MORSE(p, ".");
  if (kind == Kind::Pause) {
    consume_key(con);
  } else if (kind != Kind::Other) {
    DELAY(p, kShownFor);  // returns at once when the wait would pass midnight
    if (con.key_waiting() != 0) consume_key(con);
  } else {
    con.present();  // shown, if only for a moment
  }
}

bool ask(data::Program& p, std::string_view question) {
  console::Console& con = p.con;
  console::Window window(con, kRow, 1, kRows, console::kCols, console::kMessageAttr);
  show_message(window, question);
  MORSE(p, "?");
  int last = con.last_key();
  for (;;) {
    int key = con.wait_key();
    bool yes = key == keys::kEnter || key == 'Y' || key == 'y';
    if (yes || key == keys::kEsc || key == 'N' || key == 'n') {
      con.set_last_key(last);
      return yes;
    }
    con.tone();
  }
}

int DELAY(data::Program& p, int32_t time) {
  console::Console& con = p.con;
  int32_t start = con.clock();
  int64_t end = static_cast<int64_t>(start) + time;
  if (end > text::kLastTime) return 0;
  return con.key_within(time);
}

void PUTKBD2(data::Program& p, std::string_view keys) {
  constexpr size_t kMax = 15;
  std::vector<console::Keystroke> strokes;
  for (size_t i = 0; i < keys.size() && strokes.size() < kMax; ++i) {
    auto byte = [&](size_t at) { return static_cast<uint8_t>(keys[at]); };
    if (byte(i) != 0) {
      strokes.push_back({byte(i), 0});
    } else if (i + 2 < keys.size()) {
      strokes.push_back({byte(i + 2), byte(i + 1)});
      i += 2;
    } else {
      break;  // an extended keystroke cut short by the end of the string
    }
  }
  p.con.replace_typeahead(strokes);
}

}  // namespace talvex
