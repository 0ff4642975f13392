// The logic of the QSO entry form UPDLOG over the program's buffers and files, without its screen:
// the UTC time of a new contact, the country of a callsign, the latest earlier contact with the
// same callsign, the texts of the form's displays, and the whole completion of the callsign
// field. The form (entry_form.cpp) calls these and shows what they leave in the buffers; the
// benchmarks time them on large logbooks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/program.h"

namespace talvex::logbook {

// The time value local moved by hours and wrapped into the day, 1 .. 8,640,000: never 0, which
// would mean "no time".
int32_t utc_time(int32_t local, int hours);
// The clock's time of day as UTC, by SYS:UTC_LOCAL.
int32_t utc_now(data::Program& p);
// A local date and time moved by hours into UTC: the time wrapped into the day as utc_time
// does, the date moved with it by the days it wrapped over (a day back or on).
struct UtcMoment {
  int32_t date, time;
};
UtcMoment utc_moment(int32_t date, int32_t local, int hours);

// The number the callsign begins with: 0 when it begins with no digit, is digits only, or the
// digits make 0.
int64_t leading_number(std::string_view callsign);
// The first country of the division LOG:CALLSIGN begins with, into the country buffer and
// LOG:COU_ID; false, with the buffer cleared and LOG:COU_ID 0, when there is none. Needs only
// the files, so that the import takes a contact's country as the form does.
bool country_from_callsign(data::DataFiles& p);

// The latest stored contact with this callsign, letter case and trailing blanks aside (as the
// key compares callsigns), read into the logbook buffer; false when there is none.
bool find_latest_contact(data::Program& p, std::string_view callsign);
// Its QSO number, 0 when there is none. Uses the logbook buffer and position.
int32_t latest_contact(data::Program& p, std::string_view callsign);

// The QSO number of a stored contact other than c (another QSO number) with c's callsign, as the
// key compares callsigns, on c's date and in c's start minute: the same contact logged twice.
// 0 when there is none. Uses the logbook buffer and position; the caller keeps its own buffer.
int32_t logged_in_the_same_minute(data::Program& p, const data::LogRecord& c);

// "Radio, Microphone, Amplifier 4 Watts, Antenna" from the equipment buffer, as it is.
std::string equipment_summary(const data::EquipmentRecord& e);

// The frequency record of LOG:FREQUENCY into its buffer; when there is none, channel 0 and
// suffix and remark blank.
void refresh_frequency(data::Program& p);

// The name and address a recall of an earlier contact last put into the new contact (blank
// before the first). A later recall replaces a field only while it is blank or still holds
// this; what the operator typed there stays, whether another earlier contact is found or none.
struct Recalled {
  std::string OPERATOR, ADDRESS, PROVINCE, POSTAL_CODE, POSTAL_NAME;
};

// The completion of the callsign field: the country from the leading number and, when adding,
// the latest earlier contact with the callsign. While that contact stands in the buffers,
// show_earlier is called (the form shows it and pauses). Afterwards the buffer holds the new
// contact again, with the earlier contact's stored callsign, country and IOTA reference and, as
// recalled allows, its name and address (blank where none was found); the other buffers hold
// what the displays show. True when an earlier contact was found.
bool complete_callsign(data::Program& p, Recalled& recalled, const std::function<void()>& show_earlier = {});

}  // namespace talvex::logbook
