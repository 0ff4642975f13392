// The printer stream read as a dot-matrix printer reads it: each control byte a step (carriage
// return, line feed, form feed, condensed or double width on and off), every character one to
// print. This is the one place that knows the stream's encoding; whatever renders a printout
// (the PDF device) works on the steps. A device that draws its own letters gets the printout's
// text as it is, UTF-8 (PrinterOutput::encode): every character as itself, not the code-page-437
// fallback a printer gets. A byte that starts no UTF-8 sequence, and a control byte that is none
// of the printer's, is the code-page-437 glyph a PC printer prints for it, as when a stream of
// code-page-437 bytes is fed.
#pragma once
#include <string>
#include <string_view>

namespace talvex::printer {

struct PrinterStep {
  enum class Kind {
    character,       // print ch at the head and move the head by one cell
    carriage_return, // CR: the head back to the left margin
    line_feed,       // LF: down one line; ends double width
    form_feed,       // FF: the next page, head at the left margin
    condensed_on,    // SI
    condensed_off,   // DC2
    double_on,       // SO: double width until DC4 or the end of the line
    double_off,      // DC4
  };
  Kind kind = Kind::character;
  char32_t ch = 0;  // the character's code point (kind character only)
};

// Reads the steps of a stream that may arrive in pieces.
class PrinterStreamDecoder {
 public:
  // Calls step(PrinterStep) for each step of the bytes, in order. A character whose bytes the
  // feed cuts off waits for the rest in the next feed.
  template <class StepFn>
  void feed(std::string_view bytes, StepFn&& step) {
    held_.append(bytes);
    size_t i = 0;
    while (i < held_.size() && whole_at(held_, i)) step(next(held_, i));
    held_.erase(0, i);
  }

 private:
  // Whether s holds the whole character that starts at s[i].
  static bool whole_at(std::string_view s, size_t i);
  // The step at s[i], moving i past its bytes.
  static PrinterStep next(std::string_view s, size_t& i);

  std::string held_;  // the first bytes of a character the last feed cut off
};

}  // namespace talvex::printer
