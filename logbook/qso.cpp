// The QSO entry form's logic over the buffers: UTC times, the country of a callsign, the earlier
// contact with the same callsign, and the records behind the form's displays.
#include "logbook/qso.h"

#include <limits>

#include "data/lookups.h"
#include "runtime/console/console.h"
#include "runtime/files/key_order.h"
#include "runtime/text/datetime.h"
#include "runtime/text/strings.h"

namespace talvex::logbook {
namespace {

using data::read_country;
using data::read_equipment;
using data::read_iota;

// A name or address field of the new contact takes the earlier contact's value (blank when none
// was found) while it is blank or holds what the last recall put there; a value the operator
// typed stays.
void recall(text::FixedText& field, std::string& recalled, const std::string& earlier) {
  if (!text::trim(field).empty() && text::clip(field) != text::clip(recalled)) return;
  field.assign(earlier);
  recalled = earlier;
}

// The new contact as kept aside, with what it takes from the earlier contact (or, with none,
// from the cleared buffer): the name and address as recalled allows, and the stored spelling of
// the callsign, its country and IOTA reference when their records exist. The memo stays the new
// contact's own: the earlier contact's memo is not taken, and what was typed through F3 before
// the callsign is not lost.
// known_country and known_iota: the earlier contact's country and IOTA records exist.
void take_over(data::Program& p, const data::LogRecord& typed, Recalled& recalled, bool found, bool known_country,
               bool known_iota) {
  const data::LogRecord earlier = p.LOG;
  static_cast<data::LogRecord&>(p.LOG) = typed;
  recall(p.LOG.OPERATOR, recalled.OPERATOR, earlier.OPERATOR);
  recall(p.LOG.ADDRESS, recalled.ADDRESS, earlier.ADDRESS);
  recall(p.LOG.PROVINCE, recalled.PROVINCE, earlier.PROVINCE);
  recall(p.LOG.POSTAL_CODE, recalled.POSTAL_CODE, earlier.POSTAL_CODE);
  recall(p.LOG.POSTAL_NAME, recalled.POSTAL_NAME, earlier.POSTAL_NAME);
  if (!found) return;
  p.LOG.CALLSIGN = earlier.CALLSIGN;
  if (known_country) p.LOG.COU_ID = earlier.COU_ID;
  if (known_iota) p.LOG.IOT_ID = earlier.IOT_ID;
}

}  // namespace

int32_t utc_time(int32_t local, int hours) {
  // Hundredths since midnight, moved and wrapped into 0 .. day - 1, then the stored form (+1).
  constexpr int64_t day = text::kLastTime;
  int64_t moved = (int64_t{local} - 1 + int64_t{hours} * text::kTimePerHour) % day;
  if (moved < 0) moved += day;
  return static_cast<int32_t>(moved + 1);
}

int32_t utc_now(data::Program& p) { return utc_time(p.con.clock(), p.SYS.UTC_LOCAL); }

UtcMoment utc_moment(int32_t date, int32_t local, int hours) {
  constexpr int64_t day = text::kLastTime;
  int64_t moved = int64_t{local} - 1 + int64_t{hours} * text::kTimePerHour;
  int64_t days = moved >= 0 ? moved / day : -((-moved + day - 1) / day);  // rounded down
  return {static_cast<int32_t>(date + days), utc_time(local, hours)};
}

int64_t leading_number(std::string_view callsign) {
  std::string_view s = text::clip(callsign);
  size_t digits = s.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos) return 0;
  int64_t n = 0;
  for (char c : s.substr(0, digits)) n = n * 10 + (c - '0');
  return n;
}

bool country_from_callsign(data::DataFiles& p) {
  int64_t division = leading_number(p.LOG.CALLSIGN);
  // A number beyond what a division holds names no division (it is not cut to one that does).
  if (division > 0 && division <= std::numeric_limits<int16_t>::max()) {
    p.COU.DIVISION = static_cast<int16_t>(division);
    p.COU.read(p.COU.DIVISION_KY);
    if (p.COU.error_code() == 0) {
      p.LOG.COU_ID = p.COU.ID;
      return true;
    }
  }
  p.COU.clear();
  p.LOG.COU_ID = 0;
  return false;
}

// The callsign's contacts form one run of LOG:CALLSIGN_KY, ordered by QSO number, and the key
// ignores letter case: "la1abc" and "LA1ABC" are one callsign there. The latest of them is the
// entry before the run's end: one seek past it and one read back, however often the callsign
// was worked, where reading the run forward from its start costs a read per contact.
bool find_latest_contact(data::Program& p, std::string_view callsign) {
  const std::u32string wanted = files::key_value(callsign);
  if (wanted.empty()) return false;  // no callsign: no earlier contact to recall
  p.LOG.CALLSIGN = callsign;
  p.LOG.QSO_ID = std::numeric_limits<int32_t>::max();
  p.LOG.set_position_from_buffer(p.LOG.CALLSIGN_KY);
  p.LOG.previous();
  return p.LOG.error_code() == 0 && files::key_value(p.LOG.CALLSIGN) == wanted;
}

int32_t logged_in_the_same_minute(data::Program& p, const data::LogRecord& c) {
  const std::u32string wanted = files::key_value(c.CALLSIGN);
  if (wanted.empty() || c.DATE == 0 || c.START_TIME == 0) return 0;
  auto minute = [](int32_t time) { return (time - 1) / (text::kTimePerHour / 60); };
  p.LOG.CALLSIGN = c.CALLSIGN;
  p.LOG.QSO_ID = 0;
  p.LOG.set_position_from_buffer(p.LOG.CALLSIGN_KY);
  for (p.LOG.next(); p.LOG.error_code() == 0 && files::key_value(p.LOG.CALLSIGN) == wanted; p.LOG.next())
    if (p.LOG.QSO_ID != c.QSO_ID && p.LOG.DATE == c.DATE && minute(p.LOG.START_TIME) == minute(c.START_TIME))
      return p.LOG.QSO_ID;
  return 0;
}

int32_t latest_contact(data::Program& p, std::string_view callsign) {
  return find_latest_contact(p, callsign) ? p.LOG.QSO_ID : 0;
}

std::string equipment_summary(const data::EquipmentRecord& e) { return data::equipment_line(e, " Watts"); }

void refresh_frequency(data::Program& p) {
  p.FRQ.FREQUENCY = p.LOG.FREQUENCY;
  p.FRQ.read(p.FRQ.FREQUENCY_KY);
  if (p.FRQ.error_code() == 0) return;
  p.FRQ.CHANNEL = 0;
  p.FRQ.A = "";
  p.FRQ.REMARK = "";
}

bool complete_callsign(data::Program& p, Recalled& recalled, const std::function<void()>& show_earlier) {
  country_from_callsign(p);
  if (p.ACTION != data::ADD) return false;
  const data::LogRecord typed = p.LOG;
  // The country the callsign gave, in the buffer now: most often the earlier contact's too.
  const int16_t callsign_country = typed.COU_ID;
  bool found = find_latest_contact(p, typed.CALLSIGN);
  bool known_country = false, known_iota = false;
  if (found) {
    // The earlier contact on the screen, with the records behind its displays.
    known_country = (callsign_country != 0 && p.LOG.COU_ID == callsign_country) || read_country(p, p.LOG.COU_ID);
    known_iota = read_iota(p, p.LOG.IOT_ID);
    refresh_frequency(p);
    read_equipment(p, p.LOG.EQU_ID);
    if (show_earlier) show_earlier();
  } else {
    p.LOG.clear();
  }
  const data::LogRecord earlier = p.LOG;
  take_over(p, typed, recalled, found, known_country, known_iota);
  // The buffers behind the displays follow the new contact: its country (the callsign's when
  // the earlier contact's is gone), IOTA group, frequency and equipment. Without an earlier
  // contact they already do.
  if (found) {
    if (p.LOG.COU_ID != earlier.COU_ID) read_country(p, p.LOG.COU_ID);
    if (p.LOG.IOT_ID != earlier.IOT_ID) read_iota(p, p.LOG.IOT_ID);
    if (p.LOG.FREQUENCY != earlier.FREQUENCY) refresh_frequency(p);
    if (p.LOG.EQU_ID != earlier.EQU_ID) read_equipment(p, p.LOG.EQU_ID);
  }
  // A new contact has no current record: the unique check of its QSO number then counts every
  // stored contact, the one just recalled included.
  p.LOG.read(0);
  return found;
}

}  // namespace talvex::logbook
