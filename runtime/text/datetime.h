// Dates and times as the program stores them.
// A date is a day number: day 4 is 1 January 1801, each later day adds one, 0 is no date.
// A time is hundredths of a second since midnight plus one: 1 is 00:00:00.00, 8,640,000 is
// 23:59:59.99, 0 is no time. Their pictures (shown and typed forms) are in picture.h.
#pragma once
#include <cstdint>
#include <string>

namespace talvex::text {

constexpr int32_t kTimePerHour = 360000;
constexpr int32_t kLastTime = 8640000;

struct CivilDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
};

// Day number of a calendar date (proleptic Gregorian); valid for years 1801 and later.
int32_t day_number(CivilDate d);
CivilDate civil_date(int32_t day_number);
bool valid_date(CivilDate d);

// Time value of a clock time; hundredths default to 0.
int32_t time_value(int hours, int minutes, int seconds = 0, int hundredths = 0);

// The clock's time now in UTC, formatted by strftime's format (at most 63 characters out).
std::string utc_now(const char* format);

}  // namespace talvex::text
