// Decoding of the printer byte stream (printer_stream.h): the control bytes the layouts use, and
// every other byte as the code-page-437 glyph a PC printer prints for it.
#include "runtime/console/printer_stream.h"

#include "runtime/text/cp437.h"

namespace talvex::console {

PrinterStep PrinterStreamDecoder::decode(unsigned char byte) {
  using Kind = PrinterStep::Kind;
  switch (byte) {
    case '\r': return {Kind::carriage_return};
    case '\n': return {Kind::line_feed};
    case 0x0C: return {Kind::form_feed};
    case 0x0F: return {Kind::condensed_on};
    case 0x12: return {Kind::condensed_off};
    case 0x0E: return {Kind::double_on};
    case 0x14: return {Kind::double_off};
    default: return {Kind::character, text::cp437_to_unicode(byte)};
  }
}

}  // namespace talvex::console
