// Fixed-length string helpers.
#include "runtime/text/strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/text/unicode.h"

namespace talvex::text {

// fit("é", 3) stops with cut = 2 and chars = 1, then adds two blanks: 4 bytes for 3 characters.
// chars never passes n, so n - chars cannot wrap.
std::string fit(std::string_view s, size_t n) {
  size_t cut = 0, chars = 0;  // one pass: where character n starts, and how many come before it
  for (; cut < s.size(); ++cut) {
    bool starts = (static_cast<unsigned char>(s[cut]) & 0xC0) != 0x80;
    if (starts && chars == n) break;
    chars += starts;
  }
  std::string out;
  out.reserve(cut + n - chars);
  out.append(s.substr(0, cut)).append(n - chars, ' ');
  return out;
}

// The result points into the storage of s and must not outlive it.
std::string_view slice(std::string_view s, size_t from, size_t n) {
  std::string_view rest = s.substr(utf8_offset(s, from));
  return rest.substr(0, n == std::string_view::npos ? rest.size() : utf8_offset(rest, n));
}

// Eight blanks at a time from the end: a record's texts are mostly blanks (a memo of 918
// characters is clipped for every row a table shows).
std::string_view clip(std::string_view s) {
  constexpr uint64_t kBlanks = 0x2020202020202020;
  size_t end = s.size();
  for (uint64_t word; end >= 8; end -= 8) {
    std::memcpy(&word, s.data() + end - 8, 8);
    if (word != kBlanks) break;
  }
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
  size_t begin = s.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return clip(s.substr(begin));
}

std::string centre(std::string_view s, size_t width) {
  std::string_view t = trim(s);
  // Cutting to width first keeps the subtraction for spare from going below zero.
  t = t.substr(0, utf8_offset(t, width));
  size_t spare = width - utf8_length(t);
  // With a spare of 3, left is 2 and fit adds the remaining blank on the right.
  size_t left = spare - spare / 2;
  std::string out(left, ' ');
  out += t;
  return fit(out, width);
}

int compare_padded(std::string_view a, std::string_view b) {
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Unsigned, so that bytes from 0x80 up rank after ASCII whether or not char is signed.
    auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// The bytes of multi-byte UTF-8 characters lie outside a-z, so "é" stays as it is and the length
// never changes.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace talvex::text
