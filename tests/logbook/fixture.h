// A station with every file open over the scripted console, and one-line seeding of contacts
// (besides the reference files' seeding of ReferenceTest).
#pragma once
#include <string>
#include <vector>

#include "runtime/text/datetime.h"
#include "tests/reference/fixture.h"

namespace talvex::testing {

// A contact to seed: what a test cares about; everything else blank or 0.
struct Contact {
  int qso_id;
  std::string callsign = "";
  std::string operator_name = "";
  int cou_id = 0;
  std::string qsl = "Yes";
  int32_t tx_qsl = 0, rx_qsl = 0;
  std::string memo = "";
  int32_t date = 0;          // day number; 0: 2024/05/01
  int32_t start_time = 0;    // time value; 0: 10:00
  int32_t frequency = 0;     // thousandths of a MHz
  std::string mode = "FM";
  std::string iot_id = "";
  int equ_id = 0;
};

class LogbookTest : public ReferenceTest {
 public:
  // The station the entry form's tests start from, at 10:30 on 2024/06/01: own callsign LA9XYZ,
  // RealTime entry, the default mode given, equipment 1 the default; the own callsign and
  // equipment 1 stored.
  void entry_station(const char* def_mode) {
    script.at(10, 30).on(2024, 6, 1);
    p.SYS.CALLSIGN = "LA9XYZ";
    p.SYS.CREATE_MODE = "RealTime";
    p.SYS.DEF_MODE = def_mode;
    p.SYS.DEF_EQUIPMENT = 1;
    add_mycall("LA9XYZ");
    add_full_equipment(1, "Base", "Desk", "None", 4, "Vertical");
  }

  int32_t add_contact(const Contact& c) {
    p.LOG.clear();
    p.LOG.QSO_ID = c.qso_id;
    p.LOG.CALLSIGN = c.callsign;
    p.LOG.OPERATOR = c.operator_name;
    p.LOG.COU_ID = static_cast<int16_t>(c.cou_id);
    p.LOG.QSL = c.qsl;
    p.LOG.TX_QSL = c.tx_qsl;
    p.LOG.RX_QSL = c.rx_qsl;
    p.LOG.MEMO = c.memo;
    p.LOG.DATE = c.date ? c.date : text::day_number({2024, 5, 1});
    p.LOG.START_TIME = c.start_time ? c.start_time : text::time_value(10, 0);
    p.LOG.END_TIME = p.LOG.START_TIME;
    p.LOG.FREQUENCY = c.frequency;
    p.LOG.MODE = c.mode;
    p.LOG.QSB = p.LOG.QRM = p.LOG.QRN = "No";
    p.LOG.IOT_ID = c.iot_id;
    p.LOG.EQU_ID = static_cast<uint8_t>(c.equ_id);
    return store(p.LOG);
  }

  // The contact with this QSO number read into the buffer; false when there is none.
  bool read_contact(int qso_id) {
    p.LOG.clear();
    p.LOG.QSO_ID = qso_id;
    p.LOG.read(p.LOG.QSOID_KY);
    return p.LOG.error_code() == 0;
  }

  // The QSO numbers in the order of a logbook key.
  std::vector<int> qso_ids(const files::Key& key) {
    std::vector<int> out;
    p.LOG.set_position(key);
    for (p.LOG.next(); p.LOG.error_code() == 0; p.LOG.next()) out.push_back(p.LOG.QSO_ID);
    return out;
  }
};

}  // namespace talvex::testing
