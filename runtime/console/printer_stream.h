// The printer byte stream read as a dot-matrix printer reads it: each byte either a control step
// (carriage return, line feed, form feed, condensed or double width on and off) or one character
// to print. This is the one place that knows the stream's encoding; whatever renders a printout
// (the PDF device) works on the steps.
#pragma once
#include <string_view>

namespace talvex::console {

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
  // Calls step(PrinterStep) for each step of the bytes, in order.
  template <class StepFn>
  void feed(std::string_view bytes, StepFn&& step) {
    for (char byte : bytes) step(decode(static_cast<unsigned char>(byte)));
  }

 private:
  // Every byte is one step: a control byte, or a code-page-437 character.
  static PrinterStep decode(unsigned char byte);
};

}  // namespace talvex::console
