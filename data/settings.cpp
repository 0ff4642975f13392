// The fields of the station-settings and version files.
#include "data/settings.h"

namespace talvex::data {

// No key is made here, unlike in the reference files: the single record is reached by its number,
// SETTINGS_RECORD.
SettingsFile::SettingsFile(files::Session& session) : RecordFile(session, "SYSTEM") {
  string_field("CALLSIGN", CALLSIGN);
  string_field("OPERATOR", OPERATOR);
  string_field("ADDRESS", ADDRESS);
  string_field("PROVINCE", PROVINCE);
  string_field("POSTAL_CODE", POSTAL_CODE);
  string_field("POSTAL_NAME", POSTAL_NAME);
  string_field("COUNTRY", COUNTRY);
  string_field("QSL_INFO1", QSL_INFO1);
  string_field("QSL_INFO2", QSL_INFO2);
  string_field("QSL_INFO3", QSL_INFO3);
  string_field("QSL_INFO4", QSL_INFO4);
  // The call goes with the member's type: short_field for int16_t, byte_field for uint8_t,
  // string_field for Text. A member that changes type needs the matching call.
  short_field("UTC_LOCAL", UTC_LOCAL);
  string_field("CREATE_MODE", CREATE_MODE);
  string_field("DEF_MODE", DEF_MODE);
  string_field("DEF_QSL_TEXT", DEF_QSL_TEXT);
  byte_field("DEF_EQUIPMENT", DEF_EQUIPMENT);
  string_field("RPT_QSL", RPT_QSL);
  string_field("RPT_LBL", RPT_LBL);
  string_field("RPT_MEM", RPT_MEM);
  string_field("RPT_ENV", RPT_ENV);
  string_field("RPT_LOG", RPT_LOG);
  byte_field("MASTER_SOUND", MASTER_SOUND);
}

VersionFile::VersionFile(files::Session& session) : RecordFile(session, "VERSION") {
  // The only column, again without a key; the version is kept as text, not as a number.
  string_field("VERSION", VERSION);
}

}  // namespace talvex::data
