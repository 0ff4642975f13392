// The reference files opened over a temporary station, with one-line seeding of each file.
#pragma once
#include <string>
#include <vector>

#include "runtime/text/strings.h"
#include "tests/app/fixture.h"

namespace talvex::testing {

class ReferenceTest : public ShellTest {
 protected:
  void SetUp() override { open_files(); }

 public:  // the seeding is used by tables of cases too
  // Stores the buffer as a new record and clears it again; returns the record number.
  int32_t store(files::RecordFile& file) {
    file.add();
    EXPECT_EQ(file.error_code(), 0) << file.error_text();
    int32_t number = file.record_number();
    file.clear();
    return number;
  }
  int32_t add_country(int id, const std::string& name, int division = 0,
                      const std::string& continent = "", const std::string& waz = "") {
    p.COU.clear();
    p.COU.ID = static_cast<int16_t>(id);
    p.COU.COUNTRY = name;
    p.COU.DIVISION = static_cast<int16_t>(division);
    p.COU.CONTINENT = continent;
    p.COU.WAZ_ZONE = waz;
    return store(p.COU);
  }
  // frequency in thousandths of a MHz: 27555 is 27.555.
  int32_t add_frequency(int32_t frequency, int channel, const std::string& a = "",
                        const std::string& remark = "") {
    p.FRQ.clear();
    p.FRQ.FREQUENCY = frequency;
    p.FRQ.CHANNEL = static_cast<int16_t>(channel);
    p.FRQ.A = a;
    p.FRQ.REMARK = remark;
    return store(p.FRQ);
  }
  int32_t add_iota(const std::string& id, const std::string& group) {
    p.IOT.clear();
    p.IOT.ID = id;
    p.IOT.GROUP = group;
    return store(p.IOT);
  }
  int32_t add_equipment(int id, const std::string& radio = "", const std::string& amplifier = "") {
    p.EQU.clear();
    p.EQU.ID = static_cast<uint8_t>(id);
    p.EQU.RADIO = radio;
    p.EQU.AMPLIFIER = amplifier;
    return store(p.EQU);
  }
  int32_t add_full_equipment(int id, const char* radio, const char* mic, const char* amp, int watts,
                             const char* antenna) {
    p.EQU.clear();
    p.EQU.ID = static_cast<uint8_t>(id);
    p.EQU.RADIO = radio;
    p.EQU.MICROPHONE = mic;
    p.EQU.AMPLIFIER = amp;
    p.EQU.OUTPUT_WATTS = static_cast<int16_t>(watts);
    p.EQU.ANTENNA = antenna;
    return store(p.EQU);
  }
  int32_t add_mycall(const std::string& callsign) {
    p.MYC.clear();
    p.MYC.CALLSIGN = callsign;
    return store(p.MYC);
  }

  // Settings with every field filled, stored as record 1; the buffer is left blank, as before
  // the main menu reads it.
  void store_settings() {
    data::SettingsRecord& s = p.SYS;
    p.SYS.clear();
    using Setting = std::pair<text::FixedText*, const char*>;
    for (auto [var, value] : {Setting{&s.CALLSIGN, "LA1ABC"}, {&s.OPERATOR, "Kari Nordmann"},
                              {&s.ADDRESS, "Storgata 1"}, {&s.PROVINCE, "Oslo"}, {&s.POSTAL_CODE, "0155"},
                              {&s.POSTAL_NAME, "Oslo"}, {&s.COUNTRY, "Norway"}, {&s.QSL_INFO1, "Info 1"},
                              {&s.QSL_INFO2, "Info 2"}, {&s.QSL_INFO3, "Info 3"}, {&s.QSL_INFO4, "Info 4"},
                              {&s.CREATE_MODE, "RealTime"}, {&s.DEF_MODE, "FM"}, {&s.DEF_QSL_TEXT, "Tnx QSO"},
                              {&s.RPT_QSL, "LPT1"}, {&s.RPT_LBL, "labels.txt"}, {&s.RPT_MEM, "LPT2"},
                              {&s.RPT_ENV, "LPT3"}, {&s.RPT_LOG, "log.txt"}})
      var->assign(value);
    s.UTC_LOCAL = -1;
    s.DEF_EQUIPMENT = 1;
    s.MASTER_SOUND = 1;
    store(p.SYS);
  }
  // The operator's Tabs through n fields of a form.
  void tabs(int n) {
    for (int i = 0; i < n; ++i) script.key(keys::kTab);
  }
  // A check that some window on the screen shows the tag "<tag>" in its frame.
  void expect_window(std::string tag) {
    script.check(tag + " open", [tag](const console::ScreenImage& s) {
      for (int row = 1; row <= 25; ++row)
        if (console::row_text(s, row).find("<" + tag + ">") != std::string::npos) return true;
      return false;
    });
  }

  // The records of a file in the order of one of its keys, each as what text() makes of it.
  template <class Text>
  std::vector<std::string> listed(files::RecordFile& file, const files::Key& key, Text text) {
    std::vector<std::string> out;
    file.set_position(key);
    for (file.next(); file.error_code() == 0; file.next()) out.push_back(text());
    return out;
  }
};

}  // namespace talvex::testing
