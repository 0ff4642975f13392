// Decoding of the printer stream (printer_stream.h): the control bytes the layouts use, UTF-8
// characters, and any other byte as the code-page-437 glyph a PC printer prints for it.
#include "runtime/printer/printer_stream.h"

#include <algorithm>
#include <optional>

#include "runtime/text/cp437.h"

namespace talvex::printer {
namespace {

PrinterStep control_or_character(unsigned char byte) {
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

}  // namespace

bool PrinterStreamDecoder::whole_at(std::string_view s, size_t i) {
  size_t n = std::max<size_t>(text::utf8_sequence_bytes(static_cast<uint8_t>(s[i])), 1);  // a byte of none: itself
  if (i + n <= s.size()) return true;
  for (size_t k = i + 1; k < s.size(); ++k)
    if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return true;  // broken, not cut off
  return false;
}

PrinterStep PrinterStreamDecoder::next(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return control_or_character(b);
  }
  std::optional<char32_t> u = text::decode_utf8_sequence(s, i);
  if (!u) return control_or_character(b);  // no UTF-8: a code-page-437 byte
  return {PrinterStep::Kind::character, *u};
}

}  // namespace talvex::printer
