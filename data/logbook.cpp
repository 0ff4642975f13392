// The logbook's fields, memo and keys.
#include "data/logbook.h"

namespace talvex::data {

using files::KeyKind;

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
  string_field("ADIF_FIELDS", ADIF_FIELDS, 4);
  memo("MEMO", MEMO);

  QSOID_KY = key("QSOID_KY", {&QSO_ID}, KeyKind::UNIQUE);
  DATE_KY = key("DATE_KY", {&DATE}, KeyKind::DUPLICATES);
  CALLSIGN_KY = key("CALLSIGN_KY", {&CALLSIGN, &QSO_ID}, KeyKind::DUPLICATES);
  OPERATOR_KY = key("OPERATOR_KY", {&OPERATOR, &QSO_ID}, KeyKind::DUPLICATES);
  COUID_KY = key("COUID_KY", {&COU_ID, &QSO_ID}, KeyKind::DUPLICATES);
}

}  // namespace talvex::data
