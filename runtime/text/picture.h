// Pictures: how a number, a date or a time is shown, and how the typed text is taken back. The
// entry fields of the screens, the rows of browse tables and printouts all format through these.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvex::text {

// The picture of a number: digits before the point, decimals after it (the value is held times
// 10^decimals: 27.555 with 3 decimals is 27555), a sign position, leading zeros.
struct NumberPicture {
  int digits = 1;
  int decimals = 0;
  bool sign = false;
  bool zeros = false;
  int width() const { return digits + (decimals > 0 ? decimals + 1 : 0) + (sign ? 1 : 0); }
};

// Exactly width() characters, right-aligned; all '*' when the value does not fit. With zeros the
// sign stands first and zeros follow it ("-005"); without, blanks come before the sign ("  -1").
std::string format_number(int64_t value, const NumberPicture& picture);
// The value of typed text: digits with an optional sign before or after them, a point when the
// picture has decimals; blanks around the sign are ignored, blank text is 0. Nullopt for any
// other character, more digits before or after the point than the picture has, or no int64_t.
std::optional<int64_t> parse_number(std::string_view text, const NumberPicture& picture);

enum class DatePicture {
  YYYY_MM_DD,  // 2024/06/01
  YYMMDD,      // 240601
  YY_MM_DD,    // 24/06/01
  DD_MM_YYYY,  // " 1/06/2024": a leading zero of the day shows as a blank
};
enum class TimePicture {
  HH_MM,  // 09:30
  HHMM,   // 0930
  H_MM,   // " 9:30": a leading zero of the hour shows as a blank
};

// The picture as '9' for each digit and its fixed separators ("9999/99/99"); its size is the width.
std::string_view mask(DatePicture picture);
std::string_view mask(TimePicture picture);

// A day number in the picture; blanks of the picture's width for 0 (no date).
std::string format_date(int32_t day_number, DatePicture picture = DatePicture::YYYY_MM_DD);
// A time value (hours and minutes) in the picture; blanks of the picture's width for 0 (no time).
std::string format_time(int32_t time, TimePicture picture = TimePicture::HH_MM);

// Parses "yyyy/mm/dd" (blanks or empty give 0); nullopt when it is no valid date.
std::optional<int32_t> parse_date(std::string_view s);
// Parses "hh:mm" (blanks or empty give 0); nullopt when it is no valid time.
std::optional<int32_t> parse_time(std::string_view s);

}  // namespace talvex::text
