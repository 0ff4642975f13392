/*
 * Turns key values into bytes whose plain comparison gives the key order; key_bytes appends each
 * component by its type, and append_record_number extends the result afterwards.
 */
#include "runtime/pgstore/sort_key.h"

#include "runtime/files/key_order.h"

namespace talvex::pgstore {
namespace {

constexpr uint32_t kBlank = ' ';

void append_be(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void append_text(std::string& out, const std::string& stored) {
  uint64_t blanks = 0;
  for (char32_t rank : files::key_value(stored)) {
    if (rank == kBlank) {
      ++blanks;
      continue;
    }
    bool below = rank < kBlank;
    out += below ? '\x01' : '\x03';
    // Two blanks before a higher rank give 0xFFFD and three give 0xFFFC, so more blanks sort
    // earlier. Blanks at the end are counted but not written.
    append_be(out, below ? blanks : 0xFFFF - blanks, 2);
    append_be(out, rank, 3);
    blanks = 0;
  }
  out += '\x02';
}

}  // namespace

std::string key_bytes(const std::vector<files::Value>& components) {
  std::string out;
  for (const files::Value& v : components) {
    // Flipping the sign bit puts -1 (7F FF ...) before 0 (80 00 ...).
    if (const auto* i = std::get_if<int64_t>(&v)) append_be(out, static_cast<uint64_t>(*i) ^ (uint64_t{1} << 63), 8);
    else append_text(out, std::get<std::string>(v));
  }
  return out;
}

void append_record_number(std::string& key, int64_t recno) {
  append_be(key, static_cast<uint64_t>(recno), RECORD_NUMBER_BYTES);
}

}  // namespace talvex::pgstore
