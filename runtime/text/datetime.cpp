// Day numbers from civil dates and back (days-from-civil over the Gregorian 400-year cycle).
#include "runtime/text/datetime.h"

#include <ctime>

namespace talvex::text {
namespace {

// Days since 1970-01-01 of a civil date.
constexpr int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years run from March here, so a leap day is the last day of its year and shifts no month's
  // start.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

CivilDate civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that 365 divides evenly; the last term keeps the
  // cycle's final day, 146096, in year 399 instead of 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Constant at compile time, so that day numbers are right in the static initialisers of any file.
constexpr int64_t kEpochOffset = days_from_civil(1801, 1, 1) - 4;

}  // namespace

int32_t day_number(CivilDate d) {
  return static_cast<int32_t>(days_from_civil(d.year, d.month, d.day) - kEpochOffset);
}

// 0 is not treated as no date here but gives 1800/12/28, so callers test for it first, as
// format_date does.
CivilDate civil_date(int32_t n) { return civil_from_days(n + kEpochOffset); }

bool valid_date(CivilDate d) {
  if (d.year < 1801 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  // A day past its month's end comes back as another date: 2023/02/30 returns as 2023/03/02 and is
  // refused.
  CivilDate back = civil_date(day_number(d));
  return back.year == d.year && back.month == d.month && back.day == d.day;
}

// The added one keeps midnight apart from 0, no time: 09:30 is 3420001. Ranges are the caller's to
// check.
int32_t time_value(int hours, int minutes, int seconds, int hundredths) {
  return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1;
}

std::string utc_now(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char s[64];
  // strftime returns 0 when the result does not fit, which gives an empty string.
  return std::string(s, std::strftime(s, sizeof s, format, &tm));
}

}  // namespace talvex::text
