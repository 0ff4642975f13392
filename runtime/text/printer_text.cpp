// Printed text: code page 437 where it has the character, else the ASCII spelling's first letter.
#include "runtime/text/printer_text.h"

#include <optional>

#include "runtime/text/cp437.h"
#include "runtime/text/transliteration.h"

namespace talvex::text {
namespace {

// Greek letters, which code page 437 has only some of (α, Γ, π, Σ ...): spelled in Latin
// letters, all of them, so that a Greek name does not print half Greek, half Latin.
bool is_greek(char32_t u) { return u >= 0x0370 && u <= 0x03FF; }

}  // namespace

char printer_byte(char32_t u) {
  if (u < 0x20) return static_cast<char>(u);  // the printer's own controls
  uint8_t c = unicode_to_cp437(u);
  if ((c == '?' && u != U'?') || is_greek(u)) return ascii_letter(u);
  return c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
}

std::string printer_bytes(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {  // ASCII and the controls, as they are
      out += utf8[i++];
      continue;
    }
    // A byte that starts no UTF-8 sequence is already a printer's byte: a caller that writes
    // code page 437 itself (a device test, a stored printer sequence) keeps it.
    std::optional<char32_t> u = decode_utf8_sequence(utf8, i);
    out += u ? printer_byte(*u) : utf8[i - 1];
  }
  return out;
}

}  // namespace talvex::text
