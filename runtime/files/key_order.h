// Key order of string components: the letters a-z count as A-Z, every other character compares
// by its code-page-437 code, and the shorter value counts as padded with blanks. It is
// registered as the SQLite collation KEYORDER on every connection, and every index names it.
#pragma once
#include <string_view>

struct sqlite3;

namespace talvex::files {

constexpr const char* KEY_COLLATION = "KEYORDER";

// Compares two texts in their stored form (UTF-8, as written by the layer). <0, 0, >0.
int compare_stored_keys(std::string_view a, std::string_view b);

// Registers KEYORDER on a connection (any connection that reads or writes through the keys).
int register_key_order(sqlite3* db);

}  // namespace talvex::files
