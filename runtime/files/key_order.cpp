// The key order of string components, on the stored (UTF-8) form.
#include "runtime/files/key_order.h"

#include <sqlite3.h>

#include "runtime/text/cp437.h"
#include "runtime/text/unicode.h"

namespace talvex::files {
namespace {

constexpr uint32_t kBeyondCp437 = 256;  // ranks of other characters start above every byte

uint32_t ascii_rank(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The rank of the character at s[i], moving i past it; a blank past the end.
uint32_t next_rank(std::string_view s, size_t& i) {
  if (i >= s.size()) return ' ';
  auto b = static_cast<uint8_t>(s[i]);
  if (b < 0x80) {  // the common case, decoded in place
    ++i;
    return ascii_rank(b);
  }
  return key_rank(text::decode_utf8(s, i));
}

int collate(void*, int na, const void* a, int nb, const void* b) {
  return compare_stored_keys({static_cast<const char*>(a), static_cast<size_t>(na)},
                             {static_cast<const char*>(b), static_cast<size_t>(nb)});
}

}  // namespace

// A letter and its other case are one key value, whichever of them code page 437 holds: the
// capital's code where it has the capital (é ranks as É, σ as Σ), else the small letter's (Α as
// α), else the small letter's place beyond it (Ł as ł). A character that is no letter has no
// other case and keeps its own rank.
uint32_t key_rank(char32_t u) {
  if (u < 0x80) return ascii_rank(static_cast<uint8_t>(u));
  const char32_t small = text::fold_case(u), capital = text::to_upper(small);
  for (char32_t c : {capital, small}) {
    if (c < 0x80) return ascii_rank(static_cast<uint8_t>(c));
    if (uint8_t code = text::unicode_to_cp437(c); code != '?') return code;
  }
  return kBeyondCp437 + small;
}

std::u32string key_value(std::string_view stored) {
  std::u32string out;
  size_t end = stored.find_last_not_of(' ');
  stored = stored.substr(0, end == std::string_view::npos ? 0 : end + 1);
  for (size_t i = 0; i < stored.size();) out += static_cast<char32_t>(next_rank(stored, i));
  return out;
}

int register_key_order(sqlite3* db) {
  return sqlite3_create_collation(db, KEY_COLLATION, SQLITE_UTF8, nullptr, collate);
}

int compare_stored_keys(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    uint32_t ra = next_rank(a, i);
    uint32_t rb = next_rank(b, j);
    if (ra != rb) return ra < rb ? -1 : 1;
  }
  return 0;
}

}  // namespace talvex::files
