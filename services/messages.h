// The services every screen shares: the one-line message window (MSG), Morse signals (MORSE), a
// wait that a key cuts short (DELAY) and the replacement of the keyboard type-ahead (PUTKBD2).
#pragma once
#include <cstdint>
#include <string_view>

#include "data/program.h"
#include "runtime/console/window.h"

namespace talvex {

// Shows message (cut to 76 characters) centred in the message window at the foot of the screen.
// Its first word decides what follows: "ERROR", "WARNING" and "INFO" stay up to 5 seconds, a key
// ends them early and is consumed; "PAUSE" waits for a key and consumes it; "ERROR" and "PAUSE"
// sound Morse "?", "WARNING" Morse "."; any other message closes at once. A consumed key does not
// become the last key of the screen beneath.
void MSG(data::Program& p, std::string_view message);

// The message window showing a text while long work goes on (which card of how many is being
// printed), until the object goes and the screen beneath is restored.
class ProgressWindow {
 public:
  explicit ProgressWindow(data::Program& p);
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  // Shows text (cut to the window's width) centred, at once.
  void show(std::string_view text);

 private:
  data::Program& p_;
  console::Window window_;
};

// Asks question in the message window, with Morse "?", and waits for the answer: Enter (or Y)
// is yes, Esc (or N) is no; any other key beeps. The answering key does not become the last key
// of the screen beneath.
bool ask(data::Program& p, std::string_view question);

// Sounds the Morse signal of one character (".", "?", "E", "K", "R", small letters alike) when
// SYS:MASTER_SOUND is set; any other character sends nothing.
void MORSE(data::Program& p, std::string_view character);

// Waits up to time hundredths of a second. Returns 0 when the time has run out, else the code of
// the key that is waiting, which stays in the type-ahead. A wait that would end after midnight
// returns 0 at once.
int DELAY(data::Program& p, int32_t time);

// Empties the type-ahead, then queues the keystrokes of keys (at most 15): a byte other than zero
// is that character; a zero byte starts an extended keystroke of scan code and character code.
void PUTKBD2(data::Program& p, std::string_view keys);

}  // namespace talvex
