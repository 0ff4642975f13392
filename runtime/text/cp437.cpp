// The code page 437 table and UTF-8 conversions in both directions.
#include "runtime/text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace talvex::text {
namespace {

// Indexed by the byte itself, 0 to 31. Entry 0 is a plain space, so byte 0 does not survive a
// round trip: it returns as 0x20.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by byte minus 128, so the order of the entries is the mapping: byte 0xE1 is entry 97,
// U+00DF.
constexpr std::array<char16_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// (code point, byte) pairs of the non-ASCII glyphs, sorted by code point for binary search.
using ReverseTable = std::array<std::pair<char32_t, uint8_t>, 160>;

ReverseTable build_reverse() {
  ReverseTable t{};
  size_t n = 0;
  // Starts at 1 because entry 0 is the space, which must map back to 0x20. These 31 entries, the
  // one for 0x7F and the 128 high glyphs make up the 160 of ReverseTable.
  for (int c = 1; c < 32; ++c) t[n++] = {kControlGlyphs[c], static_cast<uint8_t>(c)};
  t[n++] = {0x2302, 0x7F};
  for (int c = 0; c < 128; ++c) t[n++] = {kHighGlyphs[c], static_cast<uint8_t>(128 + c)};
  std::sort(t.begin(), t.begin() + n);
  for (; n < t.size(); ++n) t[n] = {0x10FFFF + 1, '?'};  // unused tail, sorts last
  return t;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t c) {
  if (c < 32) return kControlGlyphs[c];
  if (c == 0x7F) return 0x2302;
  if (c < 128) return c;
  return kHighGlyphs[c - 128];
}

uint8_t unicode_to_cp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<uint8_t>(u);
  // U+0000 stays byte 0. The other control code points, and U+007F, are not in the table and give
  // '?'; the glyph U+263A, by contrast, gives byte 1.
  if (u == 0) return 0;
  static const ReverseTable table = build_reverse();
  // Pairs compare by code point first, and 0 is the lowest byte, so the search lands on the entry
  // for u if there is one.
  auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(u, uint8_t{0}));
  if (it != table.end() && it->first == u) return it->second;
  return '?';
}

// For example, U+00E9 takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  // Control bytes become their glyphs too: byte 10 comes out as U+25D9, not as a line feed.
  for (char c : cp437) append_utf8(out, cp437_to_unicode(static_cast<uint8_t>(c)));
  return out;
}

// The caller must ensure i < s.size(), since s[i] is read at once.
std::optional<char32_t> decode_utf8_sequence(std::string_view s, size_t& i) {
  auto b = static_cast<uint8_t>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // Tested before any continuation byte is read, so a sequence cut off by the end of s is never
  // read past it.
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return std::nullopt;
  }
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes. C3 A9
  // starts with 3, then (3 << 6) | 0x29 gives U+00E9.
  char32_t u = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    auto cont = static_cast<uint8_t>(s[i + k]);
    if ((cont & 0xC0) != 0x80) {
      // Only the lead byte is skipped, because the byte that broke the sequence may start a
      // character: in C3 41 the 'A' is still decoded next.
      ++i;
      return std::nullopt;
    }
    u = (u << 6) | (cont & 0x3F);
  }
  i += extra + 1;
  return u;
}

char32_t decode_utf8(std::string_view s, size_t& i) { return decode_utf8_sequence(s, i).value_or(U'?'); }

std::string utf8_to_cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<uint8_t>(utf8[i]);
    // Both branches advance i, as the loop header does not. ASCII bypasses unicode_to_cp437, which
    // would turn a line feed into '?'.
    out += b < 0x80 ? utf8[i++] : static_cast<char>(unicode_to_cp437(decode_utf8(utf8, i)));  // ASCII as it is
  }
  return out;
}

}  // namespace talvex::text
