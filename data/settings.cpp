// The fields of the station-settings and version files.
#include "data/settings.h"

namespace talvex::data {

// No key is declared: the single record is reached by its number, SETTINGS_RECORD, rather than by
// a value.
SettingsFile::SettingsFile(files::Session& session) : RecordFile(session, "SYSTEM") {
  string_field("CALLSIGN", CALLSIGN, 13);
  string_field("OPERATOR", OPERATOR, 25);
  string_field("ADDRESS", ADDRESS, 25);
  string_field("PROVINCE", PROVINCE, 25);
  string_field("POSTAL_CODE", POSTAL_CODE, 10);
  string_field("POSTAL_NAME", POSTAL_NAME, 25);
  // The country is held as text with the same 25 characters as CountryRecord::COUNTRY, not as a
  // country number like the log's COU_ID.
  string_field("COUNTRY", COUNTRY, 25);
  string_field("QSL_INFO1", QSL_INFO1, 25);
  string_field("QSL_INFO2", QSL_INFO2, 25);
  string_field("QSL_INFO3", QSL_INFO3, 25);
  string_field("QSL_INFO4", QSL_INFO4, 25);
  short_field("UTC_LOCAL", UTC_LOCAL);
  string_field("CREATE_MODE", CREATE_MODE, 8);
  string_field("DEF_MODE", DEF_MODE, 3);
  string_field("DEF_QSL_TEXT", DEF_QSL_TEXT, 90);
  byte_field("DEF_EQUIPMENT", DEF_EQUIPMENT);
  string_field("RPT_QSL", RPT_QSL, 63);
  string_field("RPT_LBL", RPT_LBL, 63);
  string_field("RPT_MEM", RPT_MEM, 63);
  string_field("RPT_ENV", RPT_ENV, 63);
  string_field("RPT_LOG", RPT_LOG, 63);
  byte_field("MASTER_SOUND", MASTER_SOUND);
}

VersionFile::VersionFile(files::Session& session) : RecordFile(session, "VERSION") {
  // The size matches MEM.VERSION, which is fitted to 5 characters: "1.0.1" fills it exactly, while
  // "1.0.10" would need six in both places.
  string_field("VERSION", VERSION, 5);
}

}  // namespace talvex::data
