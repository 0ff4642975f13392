// Morse signals on the speaker. A dot is a tone of 10 hundredths, a dash of 20 (twice a dot, not
// three times); elements are separated by pauses of 10, letters of a word by 20, and a signal
// starts and ends with a pause of 10. "." is one plain beep of the default length.
#include <string_view>

#include "runtime/console/console.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {

namespace {

constexpr int kHz = 1000;
constexpr int kDot = 10, kDash = 20, kGap = 10, kLetterGap = 20, kBeep = 16;
constexpr int kSilent = 0;  // a tone below 100 Hz is a silent pause

struct Signal {
  char character;
  std::string_view elements;  // '.' dot, '-' dash, ' ' between letters
};

constexpr Signal kSignals[] = {
    {'?', "..--.."},
    {'E', ". .-. .-. --- .-."},  // the word ERROR
    {'K', "-.-"},
    {'R', ".-."},
};

void send(console::Console& con, std::string_view elements) {
  con.sound(kSilent, kGap);
  bool first = true;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i] == ' ') continue;
    if (!first) con.sound(kSilent, i > 0 && elements[i - 1] == ' ' ? kLetterGap : kGap);
    con.sound(kHz, elements[i] == '.' ? kDot : kDash);
    first = false;
  }
  con.sound(kSilent, kGap);
}

}  // namespace

void MORSE(data::Program& p, std::string_view character) {
  if (p.SYS.MASTER_SOUND == 0 || character.empty()) return;
  p.con.present();  // tones hold the program: what they signal is on the screen first
  char c = text::upper(character.substr(0, 1))[0];
  if (c == '.') {
    p.con.sound(kHz, kBeep);
    return;
  }
  for (const Signal& s : kSignals)
    if (s.character == c) send(p.con, s.elements);
}

}  // namespace talvex
