// The mapping table: one row per ADIF field, with how a contact writes it and how a record's
// value goes back into the buffer. Rows without a reader are written for other programs and
// rebuilt from other fields on the way back (QSO_DATE_OFF from the times, the channel from the
// frequency). Application fields hold what ADIF has no field for, so that an export imported
// again gives back the same contacts.
#include "exchange/mapping.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "exchange/other_fields.h"
#include "runtime/text/cp437.h"
#include "runtime/text/datetime.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::exchange {
namespace {

using Writes = std::string (*)(const Contact&);
using Reads = void (*)(Draft&, std::string_view);

struct Row {
  std::string_view name;  // application fields without the APP_TALVEX_ prefix
  char type;
  bool intl;
  bool app;
  Writes write;
  Reads read;  // nullptr: known, but nothing of it is kept
};

void reject(Draft& d, std::string why) {
  if (d.reject.empty()) d.reject = std::move(why);
}

std::string in_quotes(std::string_view v) { return "\"" + std::string(v) + "\""; }

// Text as a field keeps it: in composed form, each character one cell of the screen. A control
// character becomes a blank (line breaks too, unless lines are kept); a mark that composes with
// nothing, which takes no cell, is left out; a wide character, which takes two, becomes '?'.
std::string field_text(std::string_view v, bool keep_lines = false) {
  std::string composed = text::nfc(v), out;
  out.reserve(composed.size());
  for (size_t i = 0; i < composed.size();) {
    char32_t u = text::decode_utf8(composed, i);
    bool line_break = u == U'\r' || u == U'\n';
    if (line_break && keep_lines) out += static_cast<char>(u);
    else if (u < 0x20 || (u >= 0x7F && u < 0xA0)) out += ' ';
    else if (text::cell_width(u) == 2) out += '?';
    else if (text::cell_width(u) == 1) text::append_utf8(out, u);
  }
  return out;
}

void take_text(Draft& d, text::FixedText& member, std::string_view name, std::string_view value) {
  std::string v = field_text(value);
  if (text::utf8_length(text::clip(v)) > member.characters()) d.cut.emplace_back(name);
  member.assign(v);
}

// --- Dates, times, frequencies

std::string upper_ascii(std::string_view v) { return text::upper(text::trim(v)); }

bool digits(std::string_view v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(std::string_view v) {
  int n = 0;
  for (char c : v) n = n * 10 + (c - '0');
  return n;
}

// ADIF's forms of a date (YYYYMMDD) and a time (HHMMSS) of the logbook.
std::string adif_date(int32_t day) {
  text::CivilDate d = text::civil_date(day);
  char s[16];
  std::snprintf(s, sizeof s, "%04d%02d%02d", d.year, d.month, d.day);
  return s;
}

std::string adif_time(int32_t time) {
  int32_t seconds = (time - 1) / 100;
  char s[16];
  std::snprintf(s, sizeof s, "%02d%02d%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return s;
}

// ADIF's dates begin on 1 January 1930.
constexpr int kFirstAdifYear = 1930;

// 0 when v is no ADIF date (YYYYMMDD, 1930 or later).
int32_t read_date(std::string_view v) {
  if (v.size() != 8 || !digits(v)) return 0;
  text::CivilDate d{number(v.substr(0, 4)), number(v.substr(4, 2)), number(v.substr(6, 2))};
  if (d.year < kFirstAdifYear || !text::valid_date(d)) return 0;
  return text::day_number(d);
}

// 0 when v is no time (HHMM or HHMMSS).
int32_t read_time(std::string_view v) {
  if ((v.size() != 4 && v.size() != 6) || !digits(v)) return 0;
  int h = number(v.substr(0, 2)), m = number(v.substr(2, 2)), s = v.size() == 6 ? number(v.substr(4, 2)) : 0;
  if (h > 23 || m > 59 || s > 59) return 0;
  return text::time_value(h, m, s);
}

void date_into(Draft& d, int32_t& member, std::string_view name, std::string_view v) {
  member = read_date(v);
  if (member == 0) reject(d, std::string(name) + " " + in_quotes(v) + " is no date");
}

void time_into(Draft& d, int32_t& member, std::string_view name, std::string_view v) {
  member = read_time(v);
  if (member == 0) reject(d, std::string(name) + " " + in_quotes(v) + " is no time");
}

// MHz with any number of decimals, rounded to the kHz; -1 when v is no frequency.
int64_t read_khz(std::string_view v) {
  v = text::trim(v);
  size_t point = v.find('.');
  std::string_view whole = v.substr(0, point), part = point == std::string_view::npos ? "" : v.substr(point + 1);
  if ((whole.empty() && part.empty()) || (!whole.empty() && !digits(whole)) || (!part.empty() && !digits(part)))
    return -1;
  if (whole.size() > 6) return 1'000'000'000;  // far beyond any frequency the logbook holds
  int64_t khz = whole.empty() ? 0 : number(whole) * int64_t{1000};
  std::string frac = std::string(part) + "0000";
  khz += number(frac.substr(0, 3)) + (frac[3] >= '5' ? 1 : 0);
  return khz;
}

std::string frequency_text(int32_t khz) {
  char s[16];
  std::snprintf(s, sizeof s, "%d.%03d", khz / 1000, khz % 1000);
  return s;
}

// What other programs write for a frequency, taken as plainly meant with a warning: a comma for
// the point, the unit after the number (MHz, or kHz), whole kHz without a unit where that is a
// frequency of a band. One that is none leaves the contact without a frequency; only one of
// 100 MHz or more, beyond what the logbook holds, rejects the record.
void frequency_into(Draft& d, std::string_view v) {
  std::string s(text::trim(v));
  bool in_khz = false;
  for (std::string_view unit : {"MHZ", "KHZ"})
    if (s.size() > unit.size() && upper_ascii(std::string_view(s).substr(s.size() - unit.size())) == unit) {
      in_khz = unit == "KHZ";
      s = text::trim(std::string_view(s).substr(0, s.size() - unit.size()));
      break;
    }
  if (s.find('.') == std::string::npos && std::count(s.begin(), s.end(), ',') == 1) s[s.find(',')] = '.';
  int64_t khz = read_khz(s);
  if (khz < 0) {
    d.warnings.push_back("FREQ " + in_quotes(v) + " is no frequency; the contact is kept without one");
    return;
  }
  if (in_khz) khz = (khz + 500) / 1000;
  const bool whole = s.find('.') == std::string::npos;
  if (!in_khz && whole && khz >= 100'000 && khz % 1000 == 0 && khz / 1000 < 100'000 &&
      band_of(static_cast<int32_t>(khz / 1000), {}) > 0) {
    khz /= 1000;
    d.warnings.push_back("FREQ " + s + " taken as kHz, " + frequency_text(static_cast<int32_t>(khz)) + " MHz");
  } else if (khz < 100'000 && s != text::trim(v)) {
    d.warnings.push_back("FREQ " + in_quotes(v) + " taken as " + frequency_text(static_cast<int32_t>(khz)) + " MHz");
  }
  if (khz >= 100'000) return reject(d, "FREQ " + std::string(text::trim(v)) + " MHz is 100 MHz or more");
  d.log.FREQUENCY = static_cast<int32_t>(khz);
}

// --- Modes

// ADIF's modes that carry data; the logbook holds them all as "DIG".
constexpr std::array<std::string_view, 43> kDigitalModes = {
    "ARDOP",  "CHIP",  "CLO",  "CONTESTI", "DIGITALVOICE", "DOMINO", "DYNAMIC", "FSK",    "FSK441", "FT8",   "HELL",
    "ISCAT",  "JT4",   "JT44", "JT65",     "JT6M",         "JT9",    "MFSK",    "MSK144", "MT63",   "MTONE", "OFDM",
    "OLIVIA", "OPERA", "PAC",  "PAX",      "PKT",          "PSK",    "PSK2K",   "Q15",    "QRA64",  "ROS",   "RTTY",
    "RTTYM",  "T10",   "THOR", "THRB",     "TOR",          "V4",     "VOI",     "WINMOR", "WSPR",   "FT4"};

bool is_digital(std::string_view mode) {
  return std::find(kDigitalModes.begin(), kDigitalModes.end(), mode) != kDigitalModes.end();
}

std::string mode_out(const Contact& c) {
  std::string m = stored_text(c.log.MODE);
  if (m == "AM" || m == "FM" || m == "CW") return m;
  return m == "USB" || m == "LSB" ? "SSB" : "";
}

std::string submode_out(const Contact& c) {
  std::string m = stored_text(c.log.MODE);
  return m == "USB" || m == "LSB" ? m : "";
}


// The logbook's mode of the record: SSB by its submode (USB above 10 MHz, as is usual, when it
// names none), a digital mode as DIG; "" with MODE dropped for one the logbook has no mode for.
void settle_mode(Draft& d) {
  std::string mode = d.app_mode == "DIG" ? "DIG" : d.mode;
  if (mode == "SSB")
    mode = d.submode == "USB" || d.submode == "LSB" ? d.submode : d.log.FREQUENCY < 10'000 ? "LSB" : "USB";
  else if (is_digital(mode)) mode = "DIG";
  bool known =
      mode.empty() || mode == "AM" || mode == "FM" || mode == "CW" || mode == "USB" || mode == "LSB" || mode == "DIG";
  if (!known) {
    d.dropped.emplace_back("MODE");
    mode.clear();
  }
  d.log.MODE = mode;
}

// --- QSL

std::string qsl_sent_out(const Contact& c) {
  std::string q = stored_text(c.log.QSL);
  if (q == "No") return "N";
  if (q == "Yes") return c.log.TX_QSL ? "Y" : "Q";
  return "";
}

// ADIF's statuses by their meaning (an absent one is N): Ack-QSL "Yes" for a card sent, queued
// or requested (Y, Q, R), else "No". A date only where one came and ADIF allows it: the sent date
// with Y, Q or I (or TALVEX's own with N), the received date with a card received (Y, V). What
// the logbook cannot hold (R and I apart, Y without a date) is kept as it came with the other
// fields.
void settle_qsl(Draft& d) {
  const std::string& sent = d.qsl_sent;
  d.log.QSL = sent == "Y" || sent == "Q" || sent == "R" ? "Yes" : "No";
  bool sent_date = sent == "Y" || sent == "Q" || sent == "I";
  d.log.TX_QSL = sent_date ? d.qsl_sent_date : d.log.QSL == "No" ? d.qsl_kept_date : 0;
  d.log.RX_QSL = d.qsl_rcvd == "Y" || d.qsl_rcvd == "V" ? d.qsl_rcvd_date : 0;
}

// A sent date goes with ADIF's status only where ADIF allows it (Y); the date the operator typed
// for a card not to send (N) as TALVEX's own, so that it comes back.
bool card_sent(const Contact& c) { return c.log.TX_QSL && stored_text(c.log.QSL) == "Yes"; }

// --- Yes/No fields

std::string boolean_out(const std::string& member) {
  std::string v = stored_text(member);
  return v == "Yes" ? "Y" : v == "No" ? "N" : "";
}

void boolean_into(text::FixedText& member, std::string_view v) {
  std::string u = upper_ascii(v);
  member.assign(u == "Y" ? "Yes" : "No");
}

// --- The address

void add_line(std::string& out, std::string_view line) {
  line = text::trim(line);
  if (line.empty()) return;
  if (!out.empty()) out += "\r\n";
  out += line;
}

// The whole mailing address, as ADIF's ADDRESS holds it: the name, street, postcode and city,
// province, country. Only for a contact with a street: the city and country alone are in QTH and
// COUNTRY, and an address made of them would be one the contact never had.
std::string address_out(const Contact& c) {
  std::string out, town = stored_text(c.log.POSTAL_CODE), street = stored_text(c.log.ADDRESS);
  if (street.empty()) return out;
  std::string city = stored_text(c.log.POSTAL_NAME);
  if (!town.empty() && !city.empty()) town += ' ';
  town += city;
  add_line(out, stored_text(c.log.OPERATOR));
  add_line(out, street);
  add_line(out, town);
  add_line(out, stored_text(c.log.PROVINCE));
  if (c.country) add_line(out, stored_text(c.country->COUNTRY));
  return out;
}

// An address from another program: its first line is the street, unless it is the name of the
// station worked (letter case aside), which ADIF puts first; then the next. A record of this
// program's own (it always holds application fields) without the street has none.
void settle_address(Draft& d) {
  if (!d.street && !d.from_talvex && !d.address.empty()) {
    std::string_view a = d.address;
    std::string_view first = a.substr(0, a.find_first_of("\r\n"));
    std::string name = stored_text(d.log.OPERATOR);
    if (!name.empty() && text::upper(text::trim(first)) == text::upper(name)) {
      a.remove_prefix(first.size());
      a.remove_prefix(std::min(a.find_first_not_of("\r\n"), a.size()));
      first = a.substr(0, a.find_first_of("\r\n"));
    }
    take_text(d, d.log.ADDRESS, "ADDRESS", first);
  }
  if (!d.province && !d.state.empty()) take_text(d, d.log.PROVINCE, "STATE", d.state);
}

// --- The memo: 18 lines of 51 characters, as lines of NOTES

std::string notes_out(const Contact& c) {
  std::u32string memo = text::to_utf32(stored_text(c.log.MEMO));
  std::string out;
  size_t kept = 0;  // out's size after its last line with text
  for (size_t at = 0; at < memo.size(); at += data::LOG_MEMO_LINE) {
    std::string line(text::clip(text::to_utf8(std::u32string_view(memo).substr(at, data::LOG_MEMO_LINE))));
    if (at > 0) out += "\r\n";
    out += line;
    if (!line.empty()) kept = out.size();
  }
  out.resize(kept);
  return out;
}

// Each line of the notes starts a memo line; a longer one goes on in the next.
void notes_into(Draft& d, std::string_view v) {
  std::u32string notes = text::to_utf32(field_text(v, true)), memo;
  const size_t width = data::LOG_MEMO_LINE, lines = data::LOG_MEMO_SIZE / data::LOG_MEMO_LINE;
  size_t count = 0;
  for (size_t at = 0; at <= notes.size();) {
    size_t end = notes.find_first_of(U"\r\n", at);
    if (end == std::u32string::npos) end = notes.size();
    std::u32string_view line = std::u32string_view(notes).substr(at, end - at);
    do {
      std::u32string_view piece = line.substr(0, width);
      line.remove_prefix(piece.size());
      memo += piece;
      memo.append(width - piece.size(), U' ');
      ++count;
    } while (!line.empty());
    at = end + (notes.compare(end, 2, U"\r\n") == 0 ? 2 : 1);
  }
  if (count > lines && std::u32string_view(memo).substr(lines * width).find_first_not_of(U' ') != std::u32string::npos)
    d.cut.emplace_back("NOTES");
  d.log.MEMO = text::to_utf8(std::u32string_view(memo).substr(0, std::min(memo.size(), lines * width)));
}

// --- Equipment

std::string rig_out(const Contact& c) {
  if (!c.equipment) return "";
  std::string out;
  for (const text::FixedText* part : {&c.equipment->RADIO, &c.equipment->MICROPHONE, &c.equipment->AMPLIFIER}) {
    std::string t = stored_text(*part);
    if (t.empty()) continue;
    if (!out.empty()) out += ", ";
    out += t;
  }
  return out;
}

void equipment_field(Draft& d, std::string_view name) { d.dropped.emplace_back(name); }

constexpr std::string_view kEquipmentFields[] = {"MY_RIG", "MY_ANTENNA", "TX_PWR"};

std::string number_out(int64_t n) { return std::to_string(n); }

int32_t read_small_number(std::string_view v) {
  v = text::trim(v);
  return digits(v) && v.size() <= 5 ? number(v) : -1;
}

// clang-format off
const Row kRows[] = {
  {"CALL", 'S', false, false,
   [](const Contact& c) { return stored_text(c.log.CALLSIGN); },
   [](Draft& d, std::string_view v) {
     std::string call = field_text(text::trim(v));
     if (text::utf8_length(call) > d.log.CALLSIGN.characters())
       reject(d, "callsign " + in_quotes(call) + " is over 13 characters");
     else d.log.CALLSIGN = text::upper(call);  // in capitals, as the entry form's field takes it
   }},
  {"QSO_DATE", 'D', false, false,
   [](const Contact& c) { return c.log.DATE ? adif_date(c.log.DATE) : ""; },
   [](Draft& d, std::string_view v) { date_into(d, d.log.DATE, "QSO_DATE", v); }},
  {"TIME_ON", 'T', false, false,
   [](const Contact& c) { return c.log.START_TIME ? adif_time(c.log.START_TIME) : ""; },
   [](Draft& d, std::string_view v) { time_into(d, d.log.START_TIME, "TIME_ON", v); }},
  {"QSO_DATE_OFF", 'D', false, false,
   [](const Contact& c) {
     bool next_day = c.log.DATE && c.log.END_TIME && c.log.END_TIME < c.log.START_TIME;
     return next_day ? adif_date(c.log.DATE + 1) : "";
   },
   nullptr},
  {"TIME_OFF", 'T', false, false,
   [](const Contact& c) { return c.log.END_TIME ? adif_time(c.log.END_TIME) : ""; },
   [](Draft& d, std::string_view v) { time_into(d, d.log.END_TIME, "TIME_OFF", v); }},
  {"FREQ", 'N', false, false,
   [](const Contact& c) { return c.log.FREQUENCY > 0 ? frequency_text(c.log.FREQUENCY) : ""; },
   frequency_into},
  {"MODE", 'E', false, false, mode_out, [](Draft& d, std::string_view v) { d.mode = upper_ascii(v); }},
  {"SUBMODE", 'E', false, false, submode_out, [](Draft& d, std::string_view v) { d.submode = upper_ascii(v); }},
  {"RST_SENT", 'S', false, false,
   [](const Contact& c) { return stored_text(c.log.TX_RST); },
   [](Draft& d, std::string_view v) { take_text(d, d.log.TX_RST, "RST_SENT", v); }},
  {"RST_RCVD", 'S', false, false,
   [](const Contact& c) { return stored_text(c.log.RX_RST); },
   [](Draft& d, std::string_view v) { take_text(d, d.log.RX_RST, "RST_RCVD", v); }},
  {"NAME", 'S', true, false,
   [](const Contact& c) { return stored_text(c.log.OPERATOR); },
   [](Draft& d, std::string_view v) { take_text(d, d.log.OPERATOR, "NAME", v); }},
  {"ADDRESS", 'M', true, false, address_out, [](Draft& d, std::string_view v) { d.address = field_text(v, true); }},
  {"QTH", 'S', true, false,
   [](const Contact& c) { return stored_text(c.log.POSTAL_NAME); },
   [](Draft& d, std::string_view v) { take_text(d, d.log.POSTAL_NAME, "QTH", v); }},
  {"STATE", 'E', false, false, nullptr, [](Draft& d, std::string_view v) { d.state = std::string(v); }},
  {"COUNTRY", 'S', true, false,
   [](const Contact& c) { return c.country ? stored_text(c.country->COUNTRY) : ""; },
   [](Draft& d, std::string_view v) { d.country = field_text(text::trim(v)); }},
  {"IOTA", 'S', false, false,
   [](const Contact& c) { return stored_text(c.log.IOT_ID); },
   [](Draft& d, std::string_view v) { take_text(d, d.log.IOT_ID, "IOTA", upper_ascii(v)); }},
  {"STATION_CALLSIGN", 'S', false, false,
   [](const Contact& c) { return stored_text(c.log.MYCALL); },
   [](Draft& d, std::string_view v) { take_text(d, d.log.MYCALL, "STATION_CALLSIGN", text::trim(v)); }},
  {"QSL_SENT", 'E', false, false, qsl_sent_out, [](Draft& d, std::string_view v) { d.qsl_sent = upper_ascii(v); }},
  {"QSLSDATE", 'D', false, false,
   [](const Contact& c) { return card_sent(c) ? adif_date(c.log.TX_QSL) : ""; },
   [](Draft& d, std::string_view v) { date_into(d, d.qsl_sent_date, "QSLSDATE", v); }},
  {"QSL_RCVD", 'E', false, false,
   [](const Contact& c) { return std::string(c.log.RX_QSL ? "Y" : "N"); },
   [](Draft& d, std::string_view v) { d.qsl_rcvd = upper_ascii(v); }},
  {"QSLRDATE", 'D', false, false,
   [](const Contact& c) { return c.log.RX_QSL ? adif_date(c.log.RX_QSL) : ""; },
   [](Draft& d, std::string_view v) { date_into(d, d.qsl_rcvd_date, "QSLRDATE", v); }},
  {"QSLMSG", 'S', true, false,
   [](const Contact& c) { return stored_text(c.log.QSL_TEXT); },
   [](Draft& d, std::string_view v) { take_text(d, d.log.QSL_TEXT, "QSLMSG", v); }},
  {"NOTES", 'M', true, false, notes_out, notes_into},
  {"MY_RIG", 'S', true, false, rig_out, [](Draft& d, std::string_view) { equipment_field(d, "MY_RIG"); }},
  {"MY_ANTENNA", 'S', true, false,
   [](const Contact& c) { return c.equipment ? stored_text(c.equipment->ANTENNA) : ""; },
   [](Draft& d, std::string_view) { equipment_field(d, "MY_ANTENNA"); }},
  {"TX_PWR", 'N', false, false,
   [](const Contact& c) {
     return c.equipment && c.equipment->OUTPUT_WATTS > 0 ? number_out(c.equipment->OUTPUT_WATTS) : "";
   },
   [](Draft& d, std::string_view) { equipment_field(d, "TX_PWR"); }},
  {"STREET", 'S', false, true,
   [](const Contact& c) { return stored_text(c.log.ADDRESS); },
   [](Draft& d, std::string_view v) { d.street = true; take_text(d, d.log.ADDRESS, "APP_TALVEX_STREET", v); }},
  {"POSTAL_CODE", 'S', false, true,
   [](const Contact& c) { return stored_text(c.log.POSTAL_CODE); },
   [](Draft& d, std::string_view v) { take_text(d, d.log.POSTAL_CODE, "APP_TALVEX_POSTAL_CODE", v); }},
  {"PROVINCE", 'S', false, true,
   [](const Contact& c) { return stored_text(c.log.PROVINCE); },
   [](Draft& d, std::string_view v) { d.province = true; take_text(d, d.log.PROVINCE, "APP_TALVEX_PROVINCE", v); }},
  {"DIVISION", 'N', false, true,
   [](const Contact& c) { return c.country ? number_out(c.country->DIVISION) : ""; },
   [](Draft& d, std::string_view v) { d.division = read_small_number(v); }},
  {"CHANNEL", 'S', false, true, [](const Contact& c) { return c.channel; }, nullptr},
  {"MODE", 'S', false, true,
   [](const Contact& c) { return stored_text(c.log.MODE) == "DIG" ? std::string("DIG") : ""; },
   [](Draft& d, std::string_view v) { d.app_mode = upper_ascii(v); }},
  {"QSLSDATE", 'D', false, true,
   [](const Contact& c) { return c.log.TX_QSL && !card_sent(c) ? adif_date(c.log.TX_QSL) : ""; },
   [](Draft& d, std::string_view v) { date_into(d, d.qsl_kept_date, "APP_TALVEX_QSLSDATE", v); }},
  {"QSB", 'B', false, true,
   [](const Contact& c) { return boolean_out(c.log.QSB); },
   [](Draft& d, std::string_view v) { boolean_into(d.log.QSB, v); }},
  {"QRM", 'B', false, true,
   [](const Contact& c) { return boolean_out(c.log.QRM); },
   [](Draft& d, std::string_view v) { boolean_into(d.log.QRM, v); }},
  {"QRN", 'B', false, true,
   [](const Contact& c) { return boolean_out(c.log.QRN); },
   [](Draft& d, std::string_view v) { boolean_into(d.log.QRN, v); }},
  {"CONDS", 'S', false, true,
   [](const Contact& c) { return stored_text(c.log.CONDS); },
   [](Draft& d, std::string_view v) { take_text(d, d.log.CONDS, "APP_TALVEX_CONDS", v); }},
  {"EQUIPMENT", 'N', false, true,
   [](const Contact& c) { return c.log.EQU_ID || c.equipment ? number_out(c.log.EQU_ID) : ""; },
   [](Draft& d, std::string_view v) { d.equipment = read_small_number(v); }},
};
// clang-format on

// Names a record may hold that say nothing of the contact itself: the header's fields in a file
// that has no <EOH>.
constexpr std::string_view kHeaderFields[] = {"ADIF_VER", "PROGRAMID", "PROGRAMVERSION", "CREATED_TIMESTAMP"};

std::string full_name(const Row& row) { return (row.app ? std::string(kAppPrefix) : "") + std::string(row.name); }

bool named(const Field& f, const Row& row, std::string_view suffix) {
  std::string_view n = f.name;
  if (row.app) {
    if (!n.starts_with(kAppPrefix)) return false;
    n.remove_prefix(kAppPrefix.size());
  }
  return n.size() == row.name.size() + suffix.size() && n.starts_with(row.name) && n.ends_with(suffix);
}

// The value of the row's field: its _INTL twin first, where it has one.
const Field* field_of(const Record& rec, const Row& row, std::vector<bool>& used) {
  const Field* found = nullptr;
  for (int pass = 0; pass < (row.intl ? 2 : 1); ++pass) {
    std::string_view suffix = row.intl && pass == 0 ? "_INTL" : "";
    for (size_t i = 0; i < rec.count; ++i) {
      const Field& f = rec.slots[i];
      if (!named(f, row, suffix)) continue;
      used[i] = true;
      if (!found && !f.value.empty()) found = &f;
    }
  }
  return found;
}

// A contact without notes shows its COMMENT (the _INTL twin first) in the memo, where the operator
// reads free text. The field itself stays with the contact's other fields, and the memo, while
// unchanged, exports no NOTES.
void comment_into_memo(Draft& d, const Record& rec) {
  if (!text::trim(d.log.MEMO).empty()) return;
  for (std::string_view name : {"COMMENT_INTL", "COMMENT"})
    for (const Field& f : rec.fields())
      if (f.name == name && !text::trim(f.value).empty()) return notes_into(d, f.value);
}

void settle(Draft& d) {
  settle_mode(d);
  settle_qsl(d);
  settle_address(d);
  // A contact needs its callsign; a date or time left out is "none", as the logbook holds it.
  if (text::trim(d.log.CALLSIGN).empty()) reject(d, "no callsign (CALL)");
}

}  // namespace

// A member always holds exactly its size in characters, so its stored text is the member
// without its trailing blanks.
std::string stored_text(std::string_view member) { return std::string(text::clip(member)); }

bool digital_mode(std::string_view mode) { return is_digital(mode); }

namespace {

struct Band {
  std::string_view name;
  int32_t lowest_khz, highest_khz;
};

// ADIF's bands up to 450 MHz, and the logbook's span of 11 m, where its channels lie.
constexpr Band kBands[] = {
    {"2190M", 135, 138},         {"630M", 472, 479},          {"560M", 501, 504},      {"160M", 1800, 2000},
    {"80M", 3500, 4000},         {"60M", 5060, 5450},         {"40M", 7000, 7300},     {"30M", 10100, 10150},
    {"20M", 14000, 14350},       {"17M", 18068, 18168},       {"15M", 21000, 21450},   {"12M", 24890, 24990},
    {"11M", 25000, 27999},       {"10M", 28000, 29700},       {"8M", 40000, 45000},    {"6M", 50000, 54000},
    {"5M", 54001, 69900},        {"4M", 70000, 71000},        {"2M", 144000, 148000},  {"1.25M", 222000, 225000},
    {"70CM", 420000, 450000},
};

}  // namespace

int32_t band_of(const data::LogRecord& log) {
  return band_of(log.FREQUENCY, log.FREQUENCY > 0 ? std::vector<Field>{} : read_other_fields(text::clip(log.ADIF_FIELDS)));
}

int32_t band_of(int32_t khz, const std::vector<Field>& other_fields) {
  if (khz > 0) {
    for (size_t i = 0; i < std::size(kBands); ++i)
      if (khz >= kBands[i].lowest_khz && khz <= kBands[i].highest_khz) return static_cast<int32_t>(i + 1);
    return -khz;
  }
  for (const Field& f : other_fields) {
    if (f.name != "BAND") continue;
    const std::string name = upper_ascii(f.value);
    for (size_t i = 0; i < std::size(kBands); ++i)
      if (kBands[i].name == name) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

std::vector<OutField> export_fields(const Contact& c) {
  std::vector<OutField> out;
  out.reserve(std::size(kRows));
  const std::vector<Field> other = read_other_fields(text::clip(c.log.ADIF_FIELDS));
  std::vector<bool> original(other.size());  // an original that a row writes
  for (const Row& row : kRows) {
    if (!row.write) continue;
    std::string v = row.write(c);
    const std::string name = full_name(row);
    for (size_t i = 0; i < other.size(); ++i) {
      if (other[i].name.size() != name.size() + kExportedPrefix.size() || !other[i].name.ends_with(name) ||
          !other[i].name.starts_with(kExportedPrefix))
        continue;
      bool came = i + 1 < other.size() && other[i + 1].name == name;
      if (came) original[i + 1] = true;
      // The member still exports what it did when the field came: the field as it came.
      if (other[i].value == v) v = came ? other[i + 1].value : "";
      break;
    }
    // A DIG contact that kept no exact mode: the one the export was told, if any. After the
    // originals, so that the value kept beside a mode that came stays the member's own.
    if (v.empty() && row.write == mode_out && stored_text(c.log.MODE) == "DIG") v = c.dig_mode;
    if (!v.empty()) out.push_back({std::string(row.name), std::move(v), row.type, row.intl, row.app});
  }
  for (size_t i = 0; i < other.size(); ++i)
    if (!original[i] && !other[i].name.starts_with(kExportedPrefix))
      out.push_back({other[i].name, other[i].value, 'S', false, false, true});
  return out;
}

void keep_other_fields(Draft& d, const Contact& as_exported) {
  std::vector<Field> kept;
  const std::vector<OutField> written = export_fields(as_exported);
  for (const auto& [name, came] : d.originals) {
    std::string v;
    for (const OutField& f : written)
      if ((f.app ? std::string(kAppPrefix) : "") + f.name == name) v = f.value;
    if (came ? *came == v : v.empty()) continue;
    kept.push_back({std::string(kExportedPrefix) + name, v});
    if (came) kept.push_back({name, *came});
  }
  kept.insert(kept.end(), d.unplaced.begin(), d.unplaced.end());
  std::string text;
  for (std::string& n : write_other_fields(kept, data::LOG_ADIF_SIZE, text))
    d.dropped.push_back(n.starts_with(kExportedPrefix) ? n.substr(kExportedPrefix.size()) : n);
  d.log.ADIF_FIELDS = text;
}

Draft import_fields(const Record& rec, const data::LogRecord& blank) {
  Draft d;
  d.log = blank;
  d.log.QSB = d.log.QRM = d.log.QRN = "No";
  std::vector<bool> used(rec.count);
  for (const Row& row : kRows) {
    const Field* f = field_of(rec, row, used);
    if (f && row.read) row.read(d, f->value);
    if (row.write) d.originals.emplace_back(full_name(row), f ? std::optional(f->value) : std::nullopt);
  }
  comment_into_memo(d, rec);
  for (size_t i = 0; i < rec.count; ++i) {
    const std::string& name = rec.slots[i].name;
    if (name.starts_with(kAppPrefix)) d.from_talvex = true;
    if (used[i] || std::find(std::begin(kHeaderFields), std::end(kHeaderFields), name) != std::end(kHeaderFields))
      continue;
    d.unplaced.push_back(rec.slots[i]);
    // ADIF takes the logging operator for the station's callsign when that is not given.
    if (name == "OPERATOR" && text::trim(d.log.MYCALL).empty() && !text::trim(rec.slots[i].value).empty())
      take_text(d, d.log.MYCALL, "OPERATOR", text::trim(rec.slots[i].value));
    else if (name != "BAND") d.dropped.push_back(name);
  }
  settle(d);
  return d;
}

void keep_equipment_fields(Draft& d) {
  std::erase_if(d.dropped, [](const std::string& n) {
    return std::find(std::begin(kEquipmentFields), std::end(kEquipmentFields), n) != std::end(kEquipmentFields);
  });
}

}  // namespace talvex::exchange
