// The key order of string components, on the stored (UTF-8) form.
#include "runtime/files/key_order.h"

#include <sqlite3.h>

#include <cstdint>

#include "runtime/text/cp437.h"

namespace talvex::files {
namespace {

// The code-page-437 code that orders the character at s[i], moving i past it; a blank past the end.
uint8_t next_key_char(std::string_view s, size_t& i) {
  if (i >= s.size()) return ' ';
  uint8_t c = text::next_cp437(s, i);
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

int collate(void*, int na, const void* a, int nb, const void* b) {
  return compare_stored_keys({static_cast<const char*>(a), static_cast<size_t>(na)},
                             {static_cast<const char*>(b), static_cast<size_t>(nb)});
}

}  // namespace

int register_key_order(sqlite3* db) {
  return sqlite3_create_collation(db, KEY_COLLATION, SQLITE_UTF8, nullptr, collate);
}

int compare_stored_keys(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    uint8_t ca = next_key_char(a, i);
    uint8_t cb = next_key_char(b, j);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace talvex::files
