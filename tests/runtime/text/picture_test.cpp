// Number, date and time pictures: what each shows, and what typed text each takes back.
#include "runtime/text/picture.h"

#include <gtest/gtest.h>

#include <limits>

#include "runtime/text/datetime.h"

namespace talvex::text {
namespace {

// Checks that numbers, dates and times are shown in fixed-width pictures and that typed text is
// read back to the same stored integers. Formatting is tested first, then parsing, and then a
// round trip feeds the formatter's own output to the parser. Zero stands for no date or no time
// and shows as blanks, while a number that does not fit shows as asterisks. The four constants
// below are pictures shared by the number tests; the tables build others where they need them.
constexpr NumberPicture kPlain3{.digits = 3};
constexpr NumberPicture kSigned3{.digits = 3, .sign = true};
constexpr NumberPicture kZeros3{.digits = 3, .sign = true, .zeros = true};
// Values are integers counted in the last decimal place: 27555 shows as 27.555. The width is 2
// digits, the point and 3 decimals, 6 columns in all.
constexpr NumberPicture kMhz{.digits = 2, .decimals = 3};

// A value too big for its picture fills the whole width with asterisks, so a cut number can't pass
// for a real one. The sign has its own leading column, outside the digits: with three digits -999
// still fits and -1000 does not.
TEST(NumberPicture, Format) {
  struct Case { NumberPicture pic; int64_t value; const char* shown; } cases[] = {
      {{.digits = 7, .zeros = true}, 42, "0000042"},
      {kPlain3, 0, "  0"},
      {kPlain3, 999, "999"},
      {kPlain3, 1000, "***"},
      {kPlain3, -5, "***"},  // no sign position: never shown as 5
      {{.digits = 1}, 10, "*"},
      {kMhz, 27555, "27.555"},
      {kMhz, 0, " 0.000"},
      {kMhz, 5, " 0.005"},
      {kMhz, 100000, "******"},
      {kSigned3, -1, "  -1"},
      {kSigned3, 12, "  12"},
      {kSigned3, -999, "-999"},
      {kSigned3, -1000, "****"},
      {kZeros3, -5, "-005"},
      {kZeros3, 5, " 005"},
      {{.digits = 1, .decimals = 1, .sign = true}, -5, "-0.5"},
      {{.digits = 19, .sign = true}, std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(format_number(c.value, c.pic), c.shown);
    // The width must hold for the asterisks too, since columns beside the field depend on it.
    EXPECT_EQ(static_cast<int>(format_number(c.value, c.pic).size()), c.pic.width());
  }
}

// Missing decimals count as zeros, so "26.9" in a three-decimal picture is 26900, and "27" is
// 27000. Empty text and a lone sign give 0. A sign may stand before or after the digits, but not
// at both ends.
TEST(NumberPicture, Parse) {
  struct Case { NumberPicture pic; const char* typed; std::optional<int64_t> value; } cases[] = {
      {kPlain3, "  5", 5},
      {kPlain3, "", 0},
      {kPlain3, "007", 7},
      {kPlain3, "1000", std::nullopt},  // more digits than the picture has
      {kPlain3, "12a", std::nullopt},
      {kPlain3, "1.5", std::nullopt},   // no decimals in the picture
      {kPlain3, "1 2", std::nullopt},
      {kSigned3, "- 12", -12},
      {kSigned3, "+7", 7},
      {kSigned3, "-", 0},
      {kSigned3, "--1", std::nullopt},
      {kSigned3, "12-", -12},  // the sign typed last
      {kSigned3, "5 +", 5},
      {kSigned3, "-1-", std::nullopt},
      {kMhz, "26.9", 26900},
      {kMhz, ".5", 500},
      {kMhz, "27", 27000},
      {kMhz, "271", std::nullopt},
      {kMhz, "1.2345", std::nullopt},
      {kMhz, "1..2", std::nullopt},
      // Values no int64_t holds are refused, not wrapped.
      {{.digits = 30}, "99999999999999999999", std::nullopt},
      {{.digits = 18, .decimals = 3}, "999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_number(c.typed, c.pic), c.value) << '"' << c.typed << '"';
}

// Runs past the range of the three-digit pictures on purpose: 1000 to 1200 overflow there, while
// kMhz shows 1200 as 1.200.
TEST(NumberPicture, WhatIsShownParsesBackToTheValue) {
  for (NumberPicture pic : {kPlain3, kSigned3, kZeros3, kMhz, NumberPicture{.digits = 2, .decimals = 1, .sign = true}}) {
    for (int64_t v = pic.sign ? -1200 : 0; v <= 1200; ++v) {
      std::string shown = format_number(v, pic);
      // Asterisks no longer hold the value, so there is nothing to parse back.
      if (shown.find('*') != std::string::npos) continue;
      EXPECT_EQ(parse_number(shown, pic), v) << '"' << shown << '"';
    }
  }
}

// Day 0 gives blanks as wide as the picture. DD_MM_YYYY pads the day with a blank but the month
// with a zero, and the two-digit years drop the century: 2000/01/01 is 000101.
TEST(DatePicture, Format) {
  using enum DatePicture;
  const int32_t june1 = day_number({2024, 6, 1});
  struct Case { int32_t day; DatePicture pic; const char* shown; } cases[] = {
      {0, YYYY_MM_DD, "          "},
      {0, YYMMDD, "      "},
      {0, YY_MM_DD, "        "},
      {0, DD_MM_YYYY, "          "},
      {june1, YYYY_MM_DD, "2024/06/01"},
      {june1, YYMMDD, "240601"},
      {june1, YY_MM_DD, "24/06/01"},
      {june1, DD_MM_YYYY, " 1/06/2024"},
      {day_number({2024, 6, 15}), DD_MM_YYYY, "15/06/2024"},
      {day_number({2000, 1, 10}), DD_MM_YYYY, "10/01/2000"},
      {day_number({2026, 12, 21}), YYYY_MM_DD, "2026/12/21"},
      {4, YYYY_MM_DD, "1801/01/01"},
      {day_number({1999, 12, 31}), YYMMDD, "991231"},
      {day_number({2000, 1, 1}), YYMMDD, "000101"},
      {day_number({1999, 12, 31}), YY_MM_DD, "99/12/31"},
      {day_number({2000, 1, 1}), YY_MM_DD, "00/01/01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(format_date(c.day, c.pic), c.shown);
    // A blank date must be as long as a filled one, which is why the mask is the measure for day 0
    // as well.
    EXPECT_EQ(format_date(c.day, c.pic).size(), mask(c.pic).size());
  }
}

// Time values start at 1 for midnight, which leaves 0 free for no time: 0 shows blanks and 1 shows
// 00:00. H_MM pads the hour with a blank, so its width stays five.
TEST(TimePicture, Format) {
  using enum TimePicture;
  const int32_t half9 = time_value(9, 30);
  struct Case { int32_t time; TimePicture pic; const char* shown; } cases[] = {
      {0, HH_MM, "     "},
      {0, HHMM, "    "},
      {0, H_MM, "     "},
      {1, HH_MM, "00:00"},
      {1, HHMM, "0000"},
      {1, H_MM, " 0:00"},
      {half9, HH_MM, "09:30"},
      {half9, HHMM, "0930"},
      {half9, H_MM, " 9:30"},
      {time_value(23, 5), H_MM, "23:05"},
      {time_value(10, 0), H_MM, "10:00"},
      {time_value(9, 30, 59, 99), HH_MM, "09:30"},  // seconds are not shown, not rounded
      {kLastTime, HH_MM, "23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(format_time(c.time, c.pic), c.shown);
    EXPECT_EQ(format_time(c.time, c.pic).size(), mask(c.pic).size());
  }
}

TEST(DateAndTimePictures, Parse) {
  struct Case {
    // Both parsers have this signature, so one table can drive them. An empty optional means
    // refused text, which is distinct from 0, the result for blank input.
    std::optional<int32_t> (*parse)(std::string_view);
    const char* typed;
    std::optional<int32_t> value;
  } cases[] = {
      {parse_date, "2026/12/21", day_number({2026, 12, 21})},
      {parse_date, "          ", 0},
      {parse_date, "", 0},
      {parse_date, "2024/02/29", day_number({2024, 2, 29})},
      {parse_date, "2026/02/30", std::nullopt},
      {parse_date, "2023/02/29", std::nullopt},
      {parse_date, "1800/12/31", std::nullopt},
      {parse_date, "2026-12-21", std::nullopt},
      {parse_date, "26/12/21", std::nullopt},
      {parse_date, "2026/1a/21", std::nullopt},
      {parse_time, "13:45", time_value(13, 45)},
      {parse_time, "00:00", 1},
      {parse_time, "     ", 0},
      {parse_time, "24:00", std::nullopt},
      {parse_time, "12:60", std::nullopt},
      {parse_time, "1:45", std::nullopt},
      {parse_time, "ab:cd", std::nullopt},
      {parse_time, "1345", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.parse(c.typed), c.value) << '"' << c.typed << '"';
}

// Neither call names a picture, so this also ties the formatters' defaults to the layouts the
// parsers accept.
TEST(DateAndTimePictures, WhatIsShownParsesBack) {
  // Starts at day 4, 1801/01/01, the earliest date; steps of 13 reach different days of the month.
  for (int32_t day = 4; day < 100000; day += 13) EXPECT_EQ(parse_date(format_date(day)), day);
  // Whole minutes are used because the picture drops seconds, which could not come back.
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 60; ++m) EXPECT_EQ(parse_time(format_time(time_value(h, m))), time_value(h, m));
}

}  // namespace
}  // namespace talvex::text
