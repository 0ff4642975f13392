// The fields and keys of the five reference files.
#include "data/reference.h"

#include "runtime/text/strings.h"

namespace talvex::data {

using files::KeyKind;

// Each text is clipped before its separator goes in, so the fixed widths do not show. The number
// gets a blank before it but none after: 100 with the unit "W" gives " 100W", so a unit that
// should stand apart must bring its own blank.
std::string equipment_line(const EquipmentRecord& e, std::string_view watts_unit) {
  std::string s(text::clip(e.RADIO));
  s += ", ";
  s += text::clip(e.MICROPHONE);
  s += ", ";
  s += text::clip(e.AMPLIFIER);
  s += " " + std::to_string(e.OUTPUT_WATTS);
  s += watts_unit;
  s += ", ";
  s += text::clip(e.ANTENNA);
  return s;
}

CountryFile::CountryFile(files::Session& session) : RecordFile(session, "COUNTRY") {
  short_field("ID", ID);
  string_field("COUNTRY", COUNTRY);
  short_field("DIVISION", DIVISION);
  string_field("CONTINENT", CONTINENT);
  string_field("WAZ_ZONE", WAZ_ZONE);
  string_field("ITU_ZONE", ITU_ZONE);
  long_field("WORKED_QSOS", WORKED_QSOS);
  byte_field("WORKED", WORKED);
  long_field("CONFIRMED_QSOS", CONFIRMED_QSOS);
  byte_field("CONFIRMED", CONFIRMED);

  // Only ID singles out one country. Records may share a COUNTRY or DIVISION value, so a seek
  // through those keys can meet several.
  ID_KY = key("ID_KY", {&ID}, KeyKind::UNIQUE);
  COUNTRY_KY = key("COUNTRY_KY", {&COUNTRY}, KeyKind::DUPLICATES);
  DIVISION_KY = key("DIVISION_KY", {&DIVISION}, KeyKind::DUPLICATES);
}

FrequencyFile::FrequencyFile(files::Session& session) : RecordFile(session, "FREQUENC") {
  // The buffer holds thousandths: 27.555 is 27555 in FREQUENCY.
  decimal_field("FREQUENCY", FREQUENCY);
  string_field("REMARK", REMARK);
  short_field("CHANNEL", CHANNEL);
  string_field("A", A);

  FREQUENCY_KY = key("FREQUENCY_KY", {&FREQUENCY}, KeyKind::UNIQUE);
  // Orders by CHANNEL first and by A within one channel; the same pair may occur again.
  CHANNEL_KY = key("CHANNEL_KY", {&CHANNEL, &A}, KeyKind::DUPLICATES);
}

IotaFile::IotaFile(files::Session& session) : RecordFile(session, "IOTA") {
  string_field("ID", ID);
  string_field("GROUP", GROUP);

  // Unlike the ID keys of countries and equipment, this one admits repeats, so an ID need not lead
  // to a single record.
  ID_KY = key("ID_KY", {&ID}, KeyKind::DUPLICATES);
  GROUP_KY = key("GROUP_KY", {&GROUP}, KeyKind::DUPLICATES);
}

EquipmentFile::EquipmentFile(files::Session& session) : RecordFile(session, "EQUIPMNT") {
  byte_field("ID", ID);
  string_field("RADIO", RADIO);
  string_field("MICROPHONE", MICROPHONE);
  string_field("AMPLIFIER", AMPLIFIER);
  short_field("OUTPUT_WATTS", OUTPUT_WATTS);
  string_field("ANTENNA", ANTENNA);

  // ID is one byte, so unique values leave room for at most 256 sets.
  ID_KY = key("ID_KY", {&ID}, KeyKind::UNIQUE);
}

MycallFile::MycallFile(files::Session& session) : RecordFile(session, "MYCALL") {
  string_field("CALLSIGN", CALLSIGN);

  CALLSIGN_KY = key("CALLSIGN_KY", {&CALLSIGN}, KeyKind::UNIQUE);
}

}  // namespace talvex::data
