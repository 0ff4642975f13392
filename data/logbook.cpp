// The logbook's fields, memo and keys.
#include "data/logbook.h"

namespace talvex::data {

using files::KeyKind;

// LogRecord is the first base, so the members bound here already exist; each call ties a stored
// name to the buffer member that reads and writes go through.
LogFile::LogFile(files::Session& session) : RecordFile(session, "LOGBOOK") {
  long_field("QSO_ID", QSO_ID);
  string_field("MYCALL", MYCALL);
  long_field("DATE", DATE);
  long_field("START_TIME", START_TIME);
  long_field("END_TIME", END_TIME);
  decimal_field("FREQUENCY", FREQUENCY);
  string_field("MODE", MODE);
  string_field("TX_RST", TX_RST);
  string_field("RX_RST", RX_RST);
  string_field("QSB", QSB);
  string_field("QRM", QRM);
  string_field("QRN", QRN);
  string_field("CONDS", CONDS);
  string_field("CALLSIGN", CALLSIGN);
  string_field("OPERATOR", OPERATOR);
  string_field("ADDRESS", ADDRESS);
  string_field("PROVINCE", PROVINCE);
  string_field("POSTAL_CODE", POSTAL_CODE);
  string_field("POSTAL_NAME", POSTAL_NAME);
  short_field("COU_ID", COU_ID);
  string_field("IOT_ID", IOT_ID);
  string_field("QSL_TEXT", QSL_TEXT);
  string_field("QSL", QSL);
  long_field("TX_QSL", TX_QSL);
  long_field("RX_QSL", RX_QSL);
  byte_field("EQU_ID", EQU_ID);
  // The 4 is the storage version that brought this field in.
  string_field("ADIF_FIELDS", ADIF_FIELDS, 4);
  memo("MEMO", MEMO);

  // The one key that refuses duplicates: add_contact relies on that refusal to notice a taken
  // number and move on to the next free one.
  QSOID_KY = key("QSOID_KY", {&QSO_ID}, KeyKind::UNIQUE);
  DATE_KY = key("DATE_KY", {&DATE}, KeyKind::DUPLICATES);
  // QSO_ID as second part puts contacts with the same callsign in number order.
  CALLSIGN_KY = key("CALLSIGN_KY", {&CALLSIGN, &QSO_ID}, KeyKind::DUPLICATES);
  OPERATOR_KY = key("OPERATOR_KY", {&OPERATOR, &QSO_ID}, KeyKind::DUPLICATES);
  COUID_KY = key("COUID_KY", {&COU_ID, &QSO_ID}, KeyKind::DUPLICATES);
}

// Walks header by header: "<A:2>xy<B:3>z" gives A "xy", then B, whose value starts at 12 and
// should end at 15 of 13 bytes, so two blanks are added.
std::vector<AdifField> adif_fields(std::string_view s) {
  std::vector<AdifField> out;
  size_t at = 0;
  while (at < s.size() && s[at] == '<') {
    size_t colon = s.find(':', at), close = s.find('>', at);
    // A header without its colon or closing bracket ends the walk; the fields found before it are
    // kept.
    if (colon == std::string_view::npos || close == std::string_view::npos || colon > close) break;
    size_t length = 0;
    for (size_t i = colon + 1; i < close; ++i) length = length * 10 + static_cast<size_t>(s[i] - '0');
    size_t value = close + 1;
    AdifField f{std::string(s.substr(at + 1, colon - at - 1)), std::string(s.substr(value, length))};
    // Only the last value comes short: by the blanks the stored text lost at its end.
    if (value + length > s.size()) f.value.append(value + length - s.size(), ' ');
    out.push_back(std::move(f));
    // Jumps by the stated length instead of searching, so a value may itself contain '<'.
    at = value + length;
  }
  return out;
}

}  // namespace talvex::data
