// Number, date and time pictures: formatting and parsing.
#include "runtime/text/picture.h"

#include <limits>

#include "runtime/text/datetime.h"
#include "runtime/text/strings.h"

namespace talvex::text {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// value = value * 10 + digit; false when the result would not fit an int64_t.
bool shift_in(int64_t& value, int digit) {
  if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return false;
  value = value * 10 + digit;
  return true;
}

// The last n decimal digits of value (>= 0), with leading zeros.
std::string zero_padded(int value, int n) {
  std::string out(static_cast<size_t>(n), '0');
  for (size_t i = out.size(); i > 0 && value > 0; --i, value /= 10) out[i - 1] = static_cast<char>('0' + value % 10);
  return out;
}

// The leading zero of a day or an hour shows as a blank.
std::string blank_leading_zero(std::string s) {
  if (s[0] == '0') s[0] = ' ';
  return s;
}

int parse_digits(std::string_view s) {
  int v = 0;
  for (char c : s) {
    if (!is_digit(c)) return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

std::string format_number(int64_t value, const NumberPicture& p) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (p.decimals > 0) {
    size_t need = static_cast<size_t>(p.decimals) + 1;
    if (digits.size() < need) digits.insert(0, need - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(p.decimals), 1, '.');
  }
  size_t width = static_cast<size_t>(p.width() - (p.sign ? 1 : 0));
  // A value the picture cannot show, too wide or negative without a sign position, shows as
  // stars rather than as another number.
  if (digits.size() > width || (value < 0 && !p.sign)) return std::string(static_cast<size_t>(p.width()), '*');
  char sign = value < 0 ? '-' : ' ';
  // Leading zeros go between the sign and the digits; blanks go before the sign.
  std::string out;
  if (p.sign && p.zeros) out.push_back(sign);
  out.append(width - digits.size(), p.zeros ? '0' : ' ');
  if (p.sign && !p.zeros) out.push_back(sign);
  out.append(digits);
  return out;
}

std::optional<int64_t> parse_number(std::string_view text, const NumberPicture& p) {
  std::string_view s = trim(text);
  bool negative = false;
  // One sign, before the digits or after them ("5-", as the operator may type a negative).
  auto is_sign = [](char c) { return c == '-' || c == '+'; };
  if (!s.empty() && is_sign(s.front())) {
    negative = s.front() == '-';
    s = trim(s.substr(1));
  } else if (!s.empty() && is_sign(s.back())) {
    negative = s.back() == '-';
    s = trim(s.substr(0, s.size() - 1));
  }
  int64_t value = 0;
  int before = 0, after = 0;
  bool point = false;
  for (char c : s) {
    if (c == '.' && !point && p.decimals > 0) {
      point = true;
      continue;
    }
    if (!is_digit(c) || !shift_in(value, c - '0')) return std::nullopt;
    (point ? after : before)++;
  }
  if (before > p.digits || after > p.decimals) return std::nullopt;
  for (int i = after; i < p.decimals; ++i)
    if (!shift_in(value, 0)) return std::nullopt;
  return negative ? -value : value;
}

std::string_view mask(DatePicture picture) {
  switch (picture) {
    case DatePicture::YYYY_MM_DD: return "9999/99/99";
    case DatePicture::YYMMDD: return "999999";
    case DatePicture::YY_MM_DD: return "99/99/99";
    case DatePicture::DD_MM_YYYY: return "99/99/9999";
  }
  return {};
}

std::string_view mask(TimePicture picture) {
  switch (picture) {
    case TimePicture::HH_MM: return "99:99";
    case TimePicture::HHMM: return "9999";
    case TimePicture::H_MM: return "99:99";
  }
  return {};
}

std::string format_date(int32_t n, DatePicture picture) {
  if (n == 0) return std::string(mask(picture).size(), ' ');
  CivilDate d = civil_date(n);
  std::string yyyy = zero_padded(d.year, 4), yy = zero_padded(d.year, 2);
  std::string mm = zero_padded(d.month, 2), dd = zero_padded(d.day, 2);
  switch (picture) {
    case DatePicture::YYYY_MM_DD: return yyyy + '/' + mm + '/' + dd;
    case DatePicture::YYMMDD: return yy + mm + dd;
    case DatePicture::YY_MM_DD: return yy + '/' + mm + '/' + dd;
    case DatePicture::DD_MM_YYYY: return blank_leading_zero(dd + '/' + mm + '/' + yyyy);
  }
  return {};
}

std::string format_time(int32_t t, TimePicture picture) {
  if (t == 0) return std::string(mask(picture).size(), ' ');
  std::string hh = zero_padded((t - 1) / kTimePerHour, 2), mm = zero_padded((t - 1) / 6000 % 60, 2);
  switch (picture) {
    case TimePicture::HH_MM: return hh + ':' + mm;
    case TimePicture::HHMM: return hh + mm;
    case TimePicture::H_MM: return blank_leading_zero(hh + ':' + mm);
  }
  return {};
}

std::optional<int32_t> parse_date(std::string_view s) {
  s = trim(s);
  if (s.empty()) return 0;
  if (s.size() != 10 || s[4] != '/' || s[7] != '/') return std::nullopt;
  CivilDate d{parse_digits(s.substr(0, 4)), parse_digits(s.substr(5, 2)), parse_digits(s.substr(8, 2))};
  if (!valid_date(d)) return std::nullopt;
  return day_number(d);
}

std::optional<int32_t> parse_time(std::string_view s) {
  s = trim(s);
  if (s.empty()) return 0;
  if (s.size() != 5 || s[2] != ':') return std::nullopt;
  int h = parse_digits(s.substr(0, 2)), m = parse_digits(s.substr(3, 2));
  if (h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
  return time_value(h, m);
}

}  // namespace talvex::text
