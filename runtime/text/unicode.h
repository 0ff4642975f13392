// Unicode beyond code page 437: composed form, the cells a character takes on a terminal and
// letter case. The character data comes from utf8proc, so no tables are kept here.
#pragma once
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace talvex::text {

// Tables of (code point, value) pairs kept sorted by code point, for binary search: whether one
// is sorted (for a static_assert), and the value of u in one, nullptr where it has none.
template <typename Value, size_t N>
constexpr bool sorted_by_code_point(const std::pair<char32_t, Value> (&table)[N]) {
  return std::is_sorted(std::begin(table), std::end(table), [](const auto& a, const auto& b) { return a.first < b.first; });
}
template <typename Value, size_t N>
const Value* find_code_point(const std::pair<char32_t, Value> (&table)[N], char32_t u) {
  auto it = std::lower_bound(std::begin(table), std::end(table), u,
                             [](const auto& entry, char32_t c) { return entry.first < c; });
  return it != std::end(table) && it->first == u ? &it->second : nullptr;
}

// Whether every byte of s is ASCII.
bool is_ascii(std::string_view s);

// utf8 in composed form (NFC): "e" followed by a combining acute accent becomes one "é".
// Invalid sequences become '?', as everywhere else text is decoded.
std::string nfc(std::string_view utf8);

// The cells u takes on a terminal: 1 for most, 2 for East Asian wide forms, 0 for combining
// marks, controls and unassigned code points.
int cell_width(char32_t u);

// Whether a field keeps u: it takes exactly one cell.
bool is_one_cell(char32_t u);

// u by Unicode's simple case folding (one code point to one): Ø and ø both give ø, Σ, σ and ς
// give σ. Characters without a one-to-one folding are their own.
char32_t fold_case(char32_t u);

// The capital letter of u where Unicode gives one (ø gives Ø), else u itself.
char32_t to_upper(char32_t u);

// The number of characters (code points) in utf8.
size_t utf8_length(std::string_view utf8);

// The byte offset in utf8 where character n starts (utf8.size() when it has fewer).
size_t utf8_offset(std::string_view utf8, size_t n);

// utf8 as code points and back, for text edited by character; invalid sequences become '?'.
std::u32string to_utf32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);

// base followed by the combining mark as one composed character, or 0 when NFC has none
// (a field takes "e" then a combining acute accent as "é").
char32_t compose(char32_t base, char32_t mark);

}  // namespace talvex::text
