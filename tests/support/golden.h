// Golden files, kept in tests/golden/ and checked by hand once against the layout they show:
// the exact bytes a printout must produce, and screens as text (tests/golden/screens/). After a
// deliberate change, run the tests with TALVEX_UPDATE_GOLDEN=1 to write the new files, then check
// the changed files again by hand.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/console/backend.h"

namespace talvex::testing {

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool updating_goldens() {
  const char* update = ::getenv("TALVEX_UPDATE_GOLDEN");
  return update && std::string(update) == "1";
}

inline std::string golden_path(const std::string& name) {
  return std::string(TALVEX_SOURCE_DIR) + "/tests/golden/" + name;
}

inline void expect_golden(const std::string& name, const std::string& bytes) {
  std::string path = golden_path(name);
  if (updating_goldens()) {
    std::ofstream(path, std::ios::binary) << bytes;
    return;
  }
  std::string expected = read_bytes(path);
  ASSERT_FALSE(expected.empty()) << path << " is missing: run with TALVEX_UPDATE_GOLDEN=1";
  EXPECT_EQ(bytes, expected) << "printout differs from " << path;
}

// A screen as its golden file holds it: 25 rows of 80 characters (UTF-8, trailing blanks kept),
// a line "cursor: row,col" or "cursor: hidden", a line "colours:" naming each attribute by a
// letter (in the order the cells first show them, "A=3F B=5E"), then the 25 rows again with each
// cell's letter.
inline std::string screen_golden_text(const console::ScreenImage& s) {
  static const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int row = 1; row <= console::kRows; ++row) out += s.text(row, 1, console::kCols) + "\n";
  out += s.cursor_visible ? "cursor: " + std::to_string(s.cursor_row) + "," + std::to_string(s.cursor_col) + "\n"
                          : "cursor: hidden\n";
  std::vector<uint8_t> seen;
  std::string colours;
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kCols; ++col) {
      uint8_t attr = s.at(row, col).attr;
      size_t i = 0;
      while (i < seen.size() && seen[i] != attr) ++i;
      if (i == seen.size()) seen.push_back(attr);
      colours += kLetters.at(i);
    }
    colours += '\n';
  }
  out += "colours:";
  for (size_t i = 0; i < seen.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", seen[i]);
    out += " " + std::string(1, kLetters[i]) + "=" + hex;
  }
  return out + "\n" + colours;
}

// The lines of a screen golden that differ, each with what it is (row n's text or colours).
inline std::string screen_golden_diff(const std::string& expected, const std::string& actual) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  std::vector<std::string> want = lines(expected), got = lines(actual);
  const size_t rows = console::kRows;
  auto what = [rows](size_t i) {
    if (i < rows) return "row " + std::to_string(i + 1) + " text";
    if (i == rows) return std::string("cursor");
    if (i == rows + 1) return std::string("colour letters");
    return "row " + std::to_string(i - rows - 1) + " colours";
  };
  std::string out;
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    std::string w = i < want.size() ? want[i] : "(none)", g = i < got.size() ? got[i] : "(none)";
    if (w == g) continue;
    out += what(i) + "\n  expected: |" + w + "|\n  actual:   |" + g + "|\n";
  }
  return out;
}

// The screen against tests/golden/screens/<name>.txt.
inline void expect_screen_golden(const std::string& name, const console::ScreenImage& screen) {
  std::string path = golden_path("screens/" + name + ".txt");
  std::string actual = screen_golden_text(screen);
  if (updating_goldens()) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::string expected = read_bytes(path);
  ASSERT_FALSE(expected.empty()) << path << " is missing: run with TALVEX_UPDATE_GOLDEN=1";
  if (expected != actual) ADD_FAILURE() << "screen differs from " << path << ":\n" << screen_golden_diff(expected, actual);
}

}  // namespace talvex::testing
