// The station-settings file (one record, number 1) and the version file.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/files/record_file.h"

namespace talvex::data {

// The text sizes are not visible here: the SettingsFile constructor gives them, so a new stored
// field needs a member here and a binding there.
struct SettingsRecord {
  std::string CALLSIGN;
  std::string OPERATOR;
  std::string ADDRESS;
  std::string PROVINCE;
  std::string POSTAL_CODE;
  std::string POSTAL_NAME;
  std::string COUNTRY;
  std::string QSL_INFO1;
  std::string QSL_INFO2;
  std::string QSL_INFO3;
  std::string QSL_INFO4;
  int16_t UTC_LOCAL = 0;
  std::string CREATE_MODE;
  std::string DEF_MODE;
  std::string DEF_QSL_TEXT;
  uint8_t DEF_EQUIPMENT = 0;
  std::string RPT_QSL;
  std::string RPT_LBL;
  std::string RPT_MEM;
  std::string RPT_ENV;
  std::string RPT_LOG;
  uint8_t MASTER_SOUND = 0;
};

// The settings record is always record number 1.
constexpr int32_t SETTINGS_RECORD = 1;

// The record base comes first, so it is destroyed last and the buffer outlives the RecordFile part
// bound to it.
class SettingsFile : public SettingsRecord, public files::RecordFile {
 public:
  explicit SettingsFile(files::Session& session);
};

// The version held in the data file, apart from MEM.VERSION, which starts from PROGRAM_VERSION.
struct VersionRecord {
  std::string VERSION;
};

class VersionFile : public VersionRecord, public files::RecordFile {
 public:
  explicit VersionFile(files::Session& session);
};

}  // namespace talvex::data
