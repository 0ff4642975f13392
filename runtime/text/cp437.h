// Code page 437: the character set of printouts and the first part of the key order.
// Strings the program holds are UTF-8 (unicode.h); they become code-page-437 bytes only where
// they go to a printer or a file, and the key order ranks these characters by their code.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvex::text {

// The Unicode code point of the glyph a PC shows for a code-page-437 byte. The control range
// has glyphs too (24 is an up arrow, 25 a down arrow); byte 0 shows as a blank.
char32_t cp437_to_unicode(uint8_t c);

// The code-page-437 byte for a code point, or '?' when code page 437 has no such character.
uint8_t unicode_to_cp437(char32_t u);

// Appends the UTF-8 form of one code point to out.
void append_utf8(std::string& out, char32_t u);

// The bytes of the UTF-8 sequence a byte starts: 1 for ASCII, 2 to 4 for a lead byte, 0 for a
// byte that starts none (a continuation byte, C0 and C1, which could only start an overlong
// form, and F5 to FF, beyond U+10FFFF).
constexpr size_t utf8_sequence_bytes(uint8_t b) {
  return b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
}

// Decodes the code point at s[i] and moves i past it; an invalid sequence gives '?' and moves i
// by one byte.
char32_t decode_utf8(std::string_view s, size_t& i);
// The same, but nullopt where no UTF-8 sequence starts at s[i]: a byte of another encoding, which
// the caller may take as such (i is then past that byte).
std::optional<char32_t> decode_utf8_sequence(std::string_view s, size_t& i);

// Code-page-437 bytes to UTF-8, and back. Invalid UTF-8 sequences become '?'.
std::string cp437_to_utf8(std::string_view cp437);
std::string utf8_to_cp437(std::string_view utf8);

}  // namespace talvex::text
