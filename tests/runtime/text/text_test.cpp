// Code page 437, fixed strings, day numbers and time values (their pictures: picture_test.cpp).
#include <gtest/gtest.h>

#include "runtime/text/cp437.h"
#include "runtime/text/datetime.h"
#include "runtime/text/strings.h"

namespace talvex::text {
namespace {

// Covers the text helpers below the pictures: code page 437 conversion, fixed-width strings, and
// the integers that stand for dates and times. Conversion is checked in both directions and day
// numbers are turned to calendar dates and back. The loop starts at 1 because byte 0 shows as a
// blank and could not return as itself.
TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
  for (int c = 1; c < 256; ++c) {
    std::string s(1, static_cast<char>(c));
    EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(s)), s) << "byte " << c;
  }
}

TEST(Cp437, GlyphsOfTheControlAndHighRanges) {
  struct Case { uint8_t byte; char32_t glyph; } cases[] = {
      {24, U'↑'}, {25, U'↓'}, {251, U'√'}, {0x82, U'é'}, {0x9B, U'¢'},
      {0xB0, U'░'}, {0xC4, U'─'}, {0xDA, U'┌'}, {0x7F, U'⌂'}, {'A', U'A'}, {0, U' '}};
  for (auto c : cases) EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << int(c.byte);
}

// One question mark replaces a whole character, not each of its bytes: the euro sign's three bytes
// give one. After an invalid byte reading resumes at the next one, so the x survives.
TEST(Cp437, Utf8WithoutACp437FormBecomesQuestionMark) {
  EXPECT_EQ(utf8_to_cp437("a\xE2\x82\xAC" "b"), "a?b");  // euro sign
  EXPECT_EQ(utf8_to_cp437("\xC3"), "?");                // cut sequence
  EXPECT_EQ(utf8_to_cp437("\xFF" "x"), "?x");
}

TEST(Strings, FitClipTrimCentre) {
  EXPECT_EQ(fit("ABC", 5), "ABC  ");
  EXPECT_EQ(fit("ABCDEF", 3), "ABC");
  EXPECT_EQ(clip("AB  "), "AB");
  EXPECT_EQ(clip("   "), "");
  EXPECT_EQ(trim("  A B  "), "A B");
  // 33 characters in 78: 23 blanks on the left, 22 on the right.
  std::string c = centre("OPENING DBFILE: ./DBDATA/IOTA.DAT", 78);
  EXPECT_EQ(c.size(), 78u);
  EXPECT_EQ(c.find_first_not_of(' '), 23u);
  // Text that already fills the width keeps its own blanks; longer text loses its end, as with
  // fit.
  EXPECT_EQ(centre("  ab ", 5), "  ab ");
  EXPECT_EQ(centre("abcdef", 4), "abcd");
}

TEST(Strings, ComparePaddedTreatsShorterAsBlankPadded) {
  EXPECT_EQ(compare_padded("AB", "AB   "), 0);
  EXPECT_LT(compare_padded("AB", "ABC"), 0);
  // The missing third character counts as a blank, 0x20, which is greater than 0x1F.
  EXPECT_GT(compare_padded("AB", "AB\x1F"), 0);  // a character below blank sorts first
}

TEST(DateTime, DayNumbers) {
  EXPECT_EQ(day_number({1801, 1, 1}), 4);
  EXPECT_EQ(day_number({1801, 1, 2}), 5);
  EXPECT_EQ(day_number({1900, 3, 1}) - day_number({1900, 2, 28}), 1);  // 1900 no leap year
  // 2000 is divisible by 400 and so has a February 29, making two days between these dates.
  EXPECT_EQ(day_number({2000, 3, 1}) - day_number({2000, 2, 28}), 2);
  for (int32_t n : {4, 36524, 73000, 80000}) {
    CivilDate d = civil_date(n);
    EXPECT_EQ(day_number(d), n);
  }
  EXPECT_FALSE(valid_date({2023, 2, 29}));
  EXPECT_TRUE(valid_date({2024, 2, 29}));
}

// Midnight is 1, not 0, so each value lies one above the time elapsed since midnight.
TEST(DateTime, TimeValues) {
  EXPECT_EQ(time_value(0, 0), 1);
  EXPECT_EQ(time_value(1, 0), kTimePerHour + 1);
  EXPECT_EQ(time_value(23, 59, 59, 99), kLastTime);
}

}  // namespace
}  // namespace talvex::text
