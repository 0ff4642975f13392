// The key codes of characters, in both directions.
#include "runtime/console/keys.h"

#include <cstdint>

#include "runtime/text/cp437.h"
#include "runtime/text/unicode.h"

namespace talvex::keys {

int char_key(char32_t u) {
  uint8_t c = text::unicode_to_cp437(u);
  if ((c != '?' || u == U'?') && c >= 32 && c <= 254) return c;
  // Controls are no characters, nor is the private use area, where the kitty keyboard protocol
  // numbers keys that have no character (a Shift key alone); every other code point comes as a
  // key, and a field refuses those that take other than one cell (or composes a combining mark
  // with what stands before).
  bool control = u < 0x20 || (u >= 0x7F && u < 0xA0);
  bool private_use = u >= 0xE000 && u <= 0xF8FF;
  bool valid = u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF);
  return !control && !private_use && valid ? kCharBase + static_cast<int>(u) : 0;
}

char32_t key_char(int key) {
  return key > kCharBase ? static_cast<char32_t>(key - kCharBase) : text::cp437_to_unicode(static_cast<uint8_t>(key));
}

Typed typed(int key, char32_t before) {
  if (!is_printable(key)) return {Typed::None, 0};
  char32_t u = key_char(key);
  if (text::is_one_cell(u)) return {Typed::Insert, u};
  char32_t composed = before ? text::compose(before, u) : 0;
  if (composed && text::is_one_cell(composed)) return {Typed::ReplaceBefore, composed};
  return {Typed::None, 0};
}

bool is_initial(int key, std::string_view text) {
  if (!is_printable(key) || text.empty()) return false;
  size_t i = 0;
  return text::to_upper(text::decode_utf8(text, i)) == text::to_upper(key_char(key));
}

}  // namespace talvex::keys
