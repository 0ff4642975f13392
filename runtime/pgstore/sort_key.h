// The sort keys of the server store. TALVEX's key order (runtime/files/key_order.h) cannot be a
// server collation, so each key of a table has a column of bytes the program computes, in which
// byte order (memcmp, the server's bytea order) is the key order:
//
// - an integer component: 8 bytes, big-endian, the sign bit flipped (signed order);
// - a text component: its key ranks (key_value, trailing blanks left out) in groups, one per
//   character that is no blank, with the count of blanks before it, then an end mark. Since the
//   shorter text counts as padded with blanks, a group whose character ranks below the blank
//   sorts before the end and one above it after, with fewer blanks before it further out:
//     below the blank: 0x01, blanks (2 bytes), rank (3 bytes)
//     the end:         0x02
//     above the blank: 0x03, 0xFFFF - blanks (2 bytes), rank (3 bytes)
//   so two texts compare as their groups do, and the end mark keeps a component from running
//   into the next.
//
// A unique key's column holds the components alone (the unique index on it refuses a repeat);
// every other key's adds the record number (8 bytes, big-endian), so that duplicates come in
// record-number order and every entry is one value of the column.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/files/codec.h"
#include "runtime/files/record_file.h"

namespace talvex::pgstore {

// The components of a key, from their stored values (as files::encode gives them).
std::string key_bytes(const std::vector<files::Value>& components);
// The record number as the last 8 bytes of an entry; the lowest and highest of them.
void append_record_number(std::string& key, int64_t recno);
constexpr int RECORD_NUMBER_BYTES = 8;

}  // namespace talvex::pgstore
