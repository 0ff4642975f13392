// Key order of string components. The characters of code page 437 come first, ranked by their
// code-page-437 code; every other character follows them, ranked by its code point. A letter and
// its other case count as one, for every letter (a and A, é and É, α and Α, ł and Ł): both take
// the rank of the capital where code page 437 holds it, else of the small letter (key_rank).
// The shorter value counts as padded with blanks. It is registered as the SQLite
// collation KEYORDER on every connection, and every index names it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;

namespace talvex::files {

constexpr const char* KEY_COLLATION = "KEYORDER";

// The character that ranks above every other: string components of high values are made of it.
constexpr char32_t HIGHEST_KEY_CHAR = 0x10FFFF;

// The rank of one character in the key order.
uint32_t key_rank(char32_t u);

// A text as the keys compare it, one rank a character, trailing blanks left out: two texts are
// one key value exactly when these are equal.
std::u32string key_value(std::string_view stored);

// Compares two texts in their stored form (UTF-8, as written by the layer). <0, 0, >0.
int compare_stored_keys(std::string_view a, std::string_view b);

// Registers KEYORDER on a connection (any connection that reads or writes through the keys).
int register_key_order(sqlite3* db);

}  // namespace talvex::files
