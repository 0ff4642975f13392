// Golden files: the exact bytes a printout must produce, kept in tests/golden/ and checked by
// hand once against the layout they print. After a deliberate change, run the tests with
// TALVEX_UPDATE_GOLDEN=1 to write the new bytes, then check the changed files again by hand.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

namespace talvex::testing {

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void expect_golden(const std::string& name, const std::string& bytes) {
  std::string path = std::string(TALVEX_SOURCE_DIR) + "/tests/golden/" + name;
  if (const char* update = ::getenv("TALVEX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << bytes;
    return;
  }
  std::string expected = read_bytes(path);
  ASSERT_FALSE(expected.empty()) << path << " is missing: run with TALVEX_UPDATE_GOLDEN=1";
  EXPECT_EQ(bytes, expected) << "printout differs from " << path;
}

}  // namespace talvex::testing
