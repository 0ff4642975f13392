// The stored form of a record: one SQLite value per field (and the memo). Integers are stored as
// integers, DECIMAL(2.3) as its thousandths, text as the buffer holds it, UTF-8, without trailing
// blanks. Byte 0 (only the low values of clear) is stored as U+0000, so that it sorts below
// everything.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/files/record_file.h"

struct sqlite3_stmt;

namespace talvex::files {

using Value = std::variant<int64_t, std::string>;

// The stored value of a buffer member of the given field.
Value encode(const FieldDef& field, const Slot& slot);
// The text of a STRING(n) or memo as it is stored: its first size characters, clipped.
std::string encode_text(std::string_view member, size_t size);

// Sets a buffer member from column col of a row.
void decode(const FieldDef& field, const Slot& slot, sqlite3_stmt* row, int col);
// A memo or STRING(n) member from a column: its first size characters, blank-padded to size;
// an invalid UTF-8 sequence (written by another program) becomes '?'.
void decode_text(sqlite3_stmt* row, int col, std::string& member, size_t size);
// The same from stored text in any store.
void decode_text(std::string_view utf8, std::string& member, size_t size);
// Sets an integer member (LONG, SHORT, BYTE, DECIMAL) from its stored value.
void decode_integer(const Slot& slot, int64_t v);

// Column col of a row as a Value (integer or text), for positions.
Value column_value(sqlite3_stmt* row, int col);

// Binds the values to parameters 1..n, returning n + 1, the next parameter. The values must
// outlive the statement's step.
int bind_all(sqlite3_stmt* stmt, const std::vector<Value>& values);

}  // namespace talvex::files
