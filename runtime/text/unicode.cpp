// Composition, widths and case from utf8proc's Unicode data.
#include "runtime/text/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "runtime/text/cp437.h"

namespace talvex::text {
namespace {

// utf8 with every invalid sequence, surrogate or out-of-range code point replaced by '?', so
// that utf8proc never refuses the whole text for one bad byte.
std::string valid_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t u = decode_utf8(utf8, i);
    append_utf8(out, utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(u)) ? u : U'?');
  }
  return out;
}

}  // namespace

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string nfc(std::string_view utf8) {
  if (is_ascii(utf8)) return std::string(utf8);  // the common case: nothing to compose
  std::string valid = valid_utf8(utf8);
  utf8proc_uint8_t* mapped = nullptr;
  utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
                                    static_cast<utf8proc_ssize_t>(valid.size()), &mapped,
                                    static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
  if (n < 0) return valid;
  return std::string(reinterpret_cast<const char*>(mapped), static_cast<size_t>(n));
}

int cell_width(char32_t u) {
  if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return 0;
  if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(u))) return 0;
  if (utf8proc_category(static_cast<utf8proc_int32_t>(u)) == UTF8PROC_CATEGORY_CN) return 0;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(u));
}

bool is_one_cell(char32_t u) { return cell_width(u) == 1; }

char32_t fold_case(char32_t u) {
  if (u < 0x80) return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u;
  auto cp = static_cast<utf8proc_int32_t>(u);
  if (!utf8proc_codepoint_valid(cp)) return u;
  utf8proc_int32_t folded[4];
  int boundclass = 0;
  utf8proc_ssize_t n = utf8proc_decompose_char(cp, folded, 4, UTF8PROC_CASEFOLD, &boundclass);
  if (n == 1) return static_cast<char32_t>(folded[0]);
  // Where the full folding gives several code points (ẞ gives "ss"), the simple folding is the
  // small letter of the same character when there is one outside ASCII (ẞ gives ß); İ stays İ.
  utf8proc_int32_t lower = utf8proc_tolower(cp);
  return lower != cp && lower >= 0x80 ? static_cast<char32_t>(lower) : u;
}

char32_t to_upper(char32_t u) {
  auto cp = static_cast<utf8proc_int32_t>(u);
  if (!utf8proc_codepoint_valid(cp)) return u;
  return static_cast<char32_t>(utf8proc_toupper(cp));
}

size_t utf8_length(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

size_t utf8_offset(std::string_view utf8, size_t n) {
  for (size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && n-- == 0) return i;
  return utf8.size();
}

std::u32string to_utf32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) out += decode_utf8(utf8, i);
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out(text.size(), '\0');  // a byte each while the text is ASCII, the common case
  size_t n = 0;
  while (n < text.size() && text[n] < 0x80) {
    out[n] = static_cast<char>(text[n]);
    ++n;
  }
  out.resize(n);
  for (char32_t u : text.substr(n)) append_utf8(out, u);
  return out;
}

char32_t compose(char32_t base, char32_t mark) {
  std::u32string pair{base, mark};
  std::u32string composed = to_utf32(nfc(to_utf8(pair)));
  return composed.size() == 1 ? composed[0] : 0;
}

}  // namespace talvex::text
