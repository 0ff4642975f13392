// The logbook file: one record per contact, with its memo and five keys.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/files/record_file.h"

namespace talvex::data {

// The record buffer LOG. Strings hold exactly their size in characters, in UTF-8.
struct LogRecord {
  int32_t QSO_ID = 0;
  std::string MYCALL;
  int32_t DATE = 0;
  int32_t START_TIME = 0;
  int32_t END_TIME = 0;
  int32_t FREQUENCY = 0;  // DECIMAL(2.3) in thousandths: 27.555 MHz is 27555
  std::string MODE;
  std::string TX_RST;
  std::string RX_RST;
  std::string QSB;
  std::string QRM;
  std::string QRN;
  std::string CONDS;
  std::string CALLSIGN;
  std::string OPERATOR;
  std::string ADDRESS;
  std::string PROVINCE;
  std::string POSTAL_CODE;
  std::string POSTAL_NAME;
  int16_t COU_ID = 0;
  std::string IOT_ID;
  std::string QSL_TEXT;
  std::string QSL;
  int32_t TX_QSL = 0;
  int32_t RX_QSL = 0;
  uint8_t EQU_ID = 0;
  std::string MEMO;  // 918 characters: 18 lines of 51
};

constexpr int LOG_MEMO_SIZE = 918;
constexpr int LOG_MEMO_LINE = 51;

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
