// The reference files: countries, frequencies, IOTA references, equipment, own callsigns.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/files/record_file.h"
#include "runtime/text/fixed_text.h"

namespace talvex::data {

using text::Text;

struct CountryRecord {
  int16_t ID = 0;
  Text<25> COUNTRY;
  int16_t DIVISION = 0;
  Text<10> CONTINENT;
  Text<10> WAZ_ZONE;
  Text<10> ITU_ZONE;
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
  Text<25> REMARK;
  int16_t CHANNEL = 0;
  Text<1> A;
};

class FrequencyFile : public FrequencyRecord, public files::RecordFile {
 public:
  explicit FrequencyFile(files::Session& session);

  files::Key FREQUENCY_KY;
  files::Key CHANNEL_KY;
};

struct IotaRecord {
  Text<6> ID;
  Text<67> GROUP;
};

class IotaFile : public IotaRecord, public files::RecordFile {
 public:
  explicit IotaFile(files::Session& session);

  files::Key ID_KY;
  files::Key GROUP_KY;
};

struct EquipmentRecord {
  uint8_t ID = 0;
  Text<20> RADIO;
  Text<20> MICROPHONE;
  Text<20> AMPLIFIER;
  int16_t OUTPUT_WATTS = 0;
  Text<20> ANTENNA;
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
  Text<13> CALLSIGN;
};

class MycallFile : public MycallRecord, public files::RecordFile {
 public:
  explicit MycallFile(files::Session& session);

  files::Key CALLSIGN_KY;
};

}  // namespace talvex::data
