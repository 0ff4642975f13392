// The station-settings file (one record, number 1) and the version file.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/files/record_file.h"
#include "runtime/text/fixed_text.h"

namespace talvex::data {

using text::Text;

struct SettingsRecord {
  Text<13> CALLSIGN;
  Text<25> OPERATOR;
  Text<25> ADDRESS;
  Text<25> PROVINCE;
  Text<10> POSTAL_CODE;
  Text<25> POSTAL_NAME;
  Text<25> COUNTRY;
  Text<25> QSL_INFO1;
  Text<25> QSL_INFO2;
  Text<25> QSL_INFO3;
  Text<25> QSL_INFO4;
  // Signed, so values below zero fit.
  int16_t UTC_LOCAL = 0;
  Text<8> CREATE_MODE;
  Text<3> DEF_MODE;
  Text<90> DEF_QSL_TEXT;
  // One byte, 0 to 255, the same type as EquipmentRecord::ID.
  uint8_t DEF_EQUIPMENT = 0;
  Text<63> RPT_QSL;
  Text<63> RPT_LBL;
  Text<63> RPT_MEM;
  Text<63> RPT_ENV;
  Text<63> RPT_LOG;
  uint8_t MASTER_SOUND = 0;
};

// The settings record is always record number 1.
constexpr int32_t SETTINGS_RECORD = 1;

// The record is the first base, so its members are constructed before RecordFile and destroyed
// after it. The buffer therefore exists for the whole life of the file layer that works on it;
// keep this order.
class SettingsFile : public SettingsRecord, public files::RecordFile {
 public:
  explicit SettingsFile(files::Session& session);
};

struct VersionRecord {
  Text<5> VERSION;
};

class VersionFile : public VersionRecord, public files::RecordFile {
 public:
  explicit VersionFile(files::Session& session);
};

}  // namespace talvex::data
