// The sort keys order as the key order does: byte order of the encodings against the collation.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "runtime/files/key_order.h"
#include "runtime/pgstore/sort_key.h"

namespace talvex::pgstore {
namespace {

int sign(int v) { return (v > 0) - (v < 0); }

int byte_order(const std::string& a, const std::string& b) {
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c != 0 ? sign(c) : sign(static_cast<int>(a.size()) - static_cast<int>(b.size()));
}

// Texts of characters around the blank (below it, at it, above it), letters in both cases, code
// page 437 and beyond, and the highest: every pair compares in bytes as in the collation, alone
// and as the first component of two, so that no text runs into the component after it.
TEST(SortKey, TextsCompareAsTheKeyOrder) {
  const char* pieces[] = {" ", "  ", "\x01", "\x1F", "\0", "!", "a", "A", "b", "é", "É", "Ł", "ł", "α", "Ж", "½", "\xF4\x8F\xBF\xBF"};
  std::mt19937 rng(7);
  std::vector<std::string> texts{"", " "};
  for (int i = 0; i < 400; ++i) {
    std::string t;
    for (int n = static_cast<int>(rng() % 6); n > 0; --n) {
      const char* p = pieces[rng() % std::size(pieces)];
      t += *p ? std::string(p) : std::string(1, '\0');
    }
    texts.push_back(t);
  }
  for (const auto& a : texts)
    for (const auto& b : texts) {
      int expected = sign(files::compare_stored_keys(a, b));
      ASSERT_EQ(byte_order(key_bytes({a}), key_bytes({b})), expected) << "'" << a << "' vs '" << b << "'";
      ASSERT_EQ(byte_order(key_bytes({a, int64_t{5}}), key_bytes({b, int64_t{3}})), expected ? expected : 1);
    }
}

TEST(SortKey, IntegersCompareSigned) {
  const int64_t values[] = {std::numeric_limits<int32_t>::min(), -99999, -1, 0, 1, 255, 27555, std::numeric_limits<int32_t>::max()};
  for (int64_t a : values)
    for (int64_t b : values) EXPECT_EQ(byte_order(key_bytes({a}), key_bytes({b})), sign((a > b) - (a < b))) << a << " " << b;
}

// Duplicates of one value follow in record-number order, before the next value.
TEST(SortKey, RecordNumberLast) {
  std::string a1 = key_bytes({std::string("LA1ABC")}), a2 = a1, b = key_bytes({std::string("LA1ABD")});
  append_record_number(a1, 7);
  append_record_number(a2, 300);
  append_record_number(b, 1);
  EXPECT_LT(byte_order(a1, a2), 0);
  EXPECT_LT(byte_order(a2, b), 0);
}

}  // namespace
}  // namespace talvex::pgstore
