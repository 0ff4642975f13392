// The logbook file: one record per contact, with its memo and five keys.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/record_file.h"
#include "runtime/text/fixed_text.h"

namespace talvex::data {

using text::Text;

constexpr int LOG_MEMO_SIZE = 918;
constexpr int LOG_MEMO_LINE = 51;
// The contact's ADIF fields that the other members have no place for, and the values a lossy
// member came from, as ADI text (exchange/other_fields.h): no screen shows or changes it, so it
// goes with the contact through every change, pack and reindex, and goes when the contact does.
constexpr int LOG_ADIF_SIZE = 4000;

// The record buffer LOG. Texts hold exactly their size in characters, in UTF-8.
struct LogRecord {
  int32_t QSO_ID = 0;
  Text<13> MYCALL;
  int32_t DATE = 0;
  int32_t START_TIME = 0;
  int32_t END_TIME = 0;
  int32_t FREQUENCY = 0;  // DECIMAL(2.3) in thousandths: 27.555 MHz is 27555
  Text<3> MODE;
  Text<3> TX_RST;
  Text<3> RX_RST;
  Text<3> QSB;
  Text<3> QRM;
  Text<3> QRN;
  Text<10> CONDS;
  Text<13> CALLSIGN;
  Text<25> OPERATOR;
  Text<25> ADDRESS;
  Text<25> PROVINCE;
  Text<10> POSTAL_CODE;
  Text<25> POSTAL_NAME;
  int16_t COU_ID = 0;
  Text<6> IOT_ID;
  Text<90> QSL_TEXT;
  Text<3> QSL;
  int32_t TX_QSL = 0;
  int32_t RX_QSL = 0;
  uint8_t EQU_ID = 0;
  Text<LOG_MEMO_SIZE> MEMO;  // 918 characters: 18 lines of 51
  Text<LOG_ADIF_SIZE> ADIF_FIELDS;  // added in storage version 4
};

// One field of LOG:ADIF_FIELDS: <NAME:n>value, n counting the value's bytes of UTF-8.
struct AdifField {
  std::string name;
  std::string value;
};

// The fields of a stored LOG:ADIF_FIELDS, in order. The stored text loses the last value's
// trailing blanks, which its length gives back; a field cut short by the member is left out.
std::vector<AdifField> adif_fields(std::string_view stored);

class LogFile : public LogRecord, public files::RecordFile {
 public:
  explicit LogFile(files::Session& session);

  files::Key QSOID_KY;
  files::Key DATE_KY;
  files::Key CALLSIGN_KY;
  files::Key OPERATOR_KY;
  files::Key COUID_KY;
};

}  // namespace talvex::data
