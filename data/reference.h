// The reference files: countries, frequencies, IOTA references, equipment, own callsigns.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/files/record_file.h"

namespace talvex::data {

struct CountryRecord {
  int16_t ID = 0;
  std::string COUNTRY;
  int16_t DIVISION = 0;
  std::string CONTINENT;
  std::string WAZ_ZONE;
  std::string ITU_ZONE;
  // 32 bits, where the record layout once had 16: a country may have more than 32,767 contacts.
  // The stored column is an INTEGER either way, so files written before read the same.
  int32_t WORKED_QSOS = 0;
  uint8_t WORKED = 0;
  int32_t CONFIRMED_QSOS = 0;
  uint8_t CONFIRMED = 0;
};

class CountryFile : public CountryRecord, public files::RecordFile {
 public:
  explicit CountryFile(files::Session& session);

  files::Key ID_KY;
  files::Key COUNTRY_KY;
  files::Key DIVISION_KY;
};

struct FrequencyRecord {
  int32_t FREQUENCY = 0;  // DECIMAL(2.3) in thousandths
  std::string REMARK;
  int16_t CHANNEL = 0;
  std::string A;
};

class FrequencyFile : public FrequencyRecord, public files::RecordFile {
 public:
  explicit FrequencyFile(files::Session& session);

  files::Key FREQUENCY_KY;
  files::Key CHANNEL_KY;
};

struct IotaRecord {
  std::string ID;
  std::string GROUP;
};

class IotaFile : public IotaRecord, public files::RecordFile {
 public:
  explicit IotaFile(files::Session& session);

  files::Key ID_KY;
  files::Key GROUP_KY;
};

struct EquipmentRecord {
  uint8_t ID = 0;
  std::string RADIO;
  std::string MICROPHONE;
  std::string AMPLIFIER;
  int16_t OUTPUT_WATTS = 0;
  std::string ANTENNA;
};

// A set on one line as the forms describe it: "Radio, Microphone, Amplifier 4<unit>, Antenna",
// each text without its trailing blanks; a cleared set leaves the separators and the 0.
std::string equipment_line(const EquipmentRecord& e, std::string_view watts_unit);

class EquipmentFile : public EquipmentRecord, public files::RecordFile {
 public:
  explicit EquipmentFile(files::Session& session);

  files::Key ID_KY;
};

struct MycallRecord {
  std::string CALLSIGN;
};

class MycallFile : public MycallRecord, public files::RecordFile {
 public:
  explicit MycallFile(files::Session& session);

  files::Key CALLSIGN_KY;
};

}  // namespace talvex::data
