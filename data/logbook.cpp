// The logbook's fields, memo and keys.
#include "data/logbook.h"

namespace talvex::data {

using files::KeyKind;

// Ties each buffer member to a named column, then builds the keys from those same members, so a
// key's fields are declared before it. The order of declaration matters to code that reads SELECT
// * by position: with the record number at 0, QSO_ID is column 1, CALLSIGN 14, COU_ID 20 and
// EQU_ID 26.
LogFile::LogFile(files::Session& session) : RecordFile(session, "LOGBOOK") {
  long_field("QSO_ID", QSO_ID);
  string_field("MYCALL", MYCALL, 13);
  long_field("DATE", DATE);
  long_field("START_TIME", START_TIME);
  long_field("END_TIME", END_TIME);
  decimal_field("FREQUENCY", FREQUENCY);
  string_field("MODE", MODE, 3);
  string_field("TX_RST", TX_RST, 3);
  string_field("RX_RST", RX_RST, 3);
  string_field("QSB", QSB, 3);
  string_field("QRM", QRM, 3);
  string_field("QRN", QRN, 3);
  string_field("CONDS", CONDS, 10);
  string_field("CALLSIGN", CALLSIGN, 13);
  string_field("OPERATOR", OPERATOR, 25);
  string_field("ADDRESS", ADDRESS, 25);
  string_field("PROVINCE", PROVINCE, 25);
  string_field("POSTAL_CODE", POSTAL_CODE, 10);
  string_field("POSTAL_NAME", POSTAL_NAME, 25);
  short_field("COU_ID", COU_ID);
  string_field("IOT_ID", IOT_ID, 6);
  string_field("QSL_TEXT", QSL_TEXT, 90);
  string_field("QSL", QSL, 3);
  long_field("TX_QSL", TX_QSL);
  long_field("RX_QSL", RX_QSL);
  byte_field("EQU_ID", EQU_ID);
  memo("MEMO", MEMO, LOG_MEMO_SIZE);

  QSOID_KY = key("QSOID_KY", {&QSO_ID}, KeyKind::UNIQUE);
  DATE_KY = key("DATE_KY", {&DATE}, KeyKind::DUPLICATES);
  // QSO_ID orders the contacts of one callsign, so the highest-numbered ends its run and one
  // backward seek from (callsign, 2147483647) finds it.
  CALLSIGN_KY = key("CALLSIGN_KY", {&CALLSIGN, &QSO_ID}, KeyKind::DUPLICATES);
  OPERATOR_KY = key("OPERATOR_KY", {&OPERATOR, &QSO_ID}, KeyKind::DUPLICATES);
  COUID_KY = key("COUID_KY", {&COU_ID, &QSO_ID}, KeyKind::DUPLICATES);
}

}  // namespace talvex::data
