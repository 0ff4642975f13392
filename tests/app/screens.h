// Every menu, table and form of the program, each opened in a small station of a few records of
// every file, at 10:30 on 2024/06/01: the screens the goldens show and the help walk visits.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "logbook/procedures.h"
#include "maintenance/procedures.h"
#include "printing/procedures.h"
#include "reference/forms.h"
#include "reference/procedures.h"
#include "tests/maintenance/analysis_fixture.h"

namespace talvex::testing {

class StationScreens : public AnalysisTest {
 public:
  // Three countries with the counters an earlier analysis left (a name longer than most columns,
  // totals that fill their 7 digits), three contacts (one of an unknown country), a few
  // frequencies, islands, equipment and own callsigns, and the station settings.
  void seed_station() {
    script.at(10, 30).on(2024, 6, 1);
    norway = add_counted_country(1, "Norway", {1, 12, 1, 3, 1}, 7, "EU", "14");
    add_counted_country(2, "Federal Republic of Germany", {2, 9999987, 1, 0, 0}, 123, "Europe", "14");
    add_counted_country(3, "Andorra", {3, 0, 0, 0, 0});
    calling = add_frequency(7125, -5, "A", "Calling");
    add_frequency(27185, 19, "", "Channel 19");
    add_frequency(27555, 0, "", "DX window");
    lofoten = add_iota("EU-011", "Lofoten");
    add_iota("EU-100", "Aland");
    add_full_equipment(1, "Base", "Desk", "None", 4, "Vertical");
    add_full_equipment(2, "Mobile", "Hand", "", 12, "Whip");
    long_names = add_full_equipment(3, "Radio-of-20-chars-xy", "", "Amplifier-of-20-char", 100, "");
    la1abc = add_mycall("LA1ABC");
    add_mycall("LA9XYZ");
    store_settings();
    p.SYS.read(data::SETTINGS_RECORD);  // as start-up leaves it

    add_contact({.qso_id = 1, .callsign = "LA1ABC", .operator_name = "Ole Hansen", .cou_id = 1,
                 .tx_qsl = text::day_number({2024, 5, 2}), .memo = "First line", .frequency = 27555,
                 .iot_id = "EU-011", .equ_id = 1});
    add_contact({.qso_id = 2, .callsign = "DL2XYZ", .operator_name = "Hans-Joachim Mueller", .cou_id = 2,
                 .qsl = "No", .rx_qsl = text::day_number({2024, 1, 15}), .memo = "   ",
                 .date = text::day_number({2023, 12, 31}), .start_time = text::time_value(23, 59),
                 .frequency = 26965, .mode = "USB"});
    add_contact({.qso_id = 12, .callsign = "1AT0KM", .cou_id = 99, .tx_qsl = text::day_number({2024, 5, 2}),
                 .rx_qsl = text::day_number({2024, 5, 20}), .frequency = 7125, .mode = "AM"});
    // The first contact as the entry form writes it: every field it shows filled in.
    read_contact(1);
    p.LOG.MYCALL = text::fit("LA9XYZ", 13);
    p.LOG.ADDRESS = text::fit("Storgata 1", 25);
    p.LOG.PROVINCE = text::fit("Oslo", 25);
    p.LOG.POSTAL_CODE = text::fit("0155", 10);
    p.LOG.POSTAL_NAME = text::fit("Oslo", 25);
    p.LOG.TX_RST = "59";
    p.LOG.RX_RST = "57";
    p.LOG.CONDS = "Good";
    p.LOG.QSL_TEXT = "Tnx QSO";
    p.LOG.END_TIME = text::time_value(10, 5);
    p.LOG.put();
    EXPECT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
    p.LOG.clear();
  }

  // A record read into its buffer with a request, as the table that calls a form leaves it.
  void request(files::RecordFile& file, int32_t record, int16_t action) {
    file.read(record);
    EXPECT_EQ(file.error_code(), 0) << file.error_text();
    p.ACTION = action;
  }
  void request_contact(int qso_id, int16_t action) {
    EXPECT_TRUE(read_contact(qso_id));
    p.ACTION = action;
  }

  int32_t norway = 0, calling = 0, lofoten = 0, long_names = 0, la1abc = 0;
};

// A screen: its name (the golden's file name), the procedure and how its caller prepares the
// buffers and ACTION before calling it.
struct StationScreen {
  std::string name;
  std::function<void(data::Program&)> procedure;
  std::function<void(StationScreens&, data::Program&)> prepare = nullptr;
  // A form: its data fields, 2 .. n-2, are each reached with Tab.
  bool form = false;
  // Whether the help walk visits it (not a second state of a screen it visits already).
  bool walk = true;
};

inline void PrintTo(const StationScreen& s, std::ostream* os) { *os << s.name; }
inline std::string screen_name(const ::testing::TestParamInfo<StationScreen>& info) { return info.param.name; }

inline const std::vector<StationScreen>& station_screens() {
  static const std::vector<StationScreen> screens = {
      {"MNUMAIN", MNUMAIN},
      {"MNUCFG", MNUCFG},
      {"MNULOG", MNULOG},
      {"MNUGEO", MNUGEO},
      {"MNUCOU", MNUCOU},
      {"MNUIOT", MNUIOT},
      {"MNUFRQ", MNUFRQ},
      {"MNUDEF", MNUDEF},
      {"MNURPT", MNURPT, [](StationScreens& t, data::Program&) { t.request_contact(1, data::DONE); }},
      {"MNUREIDX", MNUREIDX},
      {"TBLLOG1", TBLLOG1},
      {"TBLLOG2", TBLLOG2},
      {"TBLLOG3", TBLLOG3},
      // The contacts of the country in the buffer, as the statistics table leaves it.
      {"TBLLOG4", TBLLOG4, [](StationScreens&, data::Program& p) { p.COU.ID = 2; }},
      {"TBLCOU1", TBLCOU1},
      {"TBLCOU1A", TBLCOU1A},
      {"TBLCOU2", TBLCOU2},
      {"TBLFRQ1", TBLFRQ1},
      {"TBLFRQ2", TBLFRQ2},
      {"TBLIOT1", TBLIOT1},
      {"TBLIOT2", TBLIOT2},
      {"TBLEQU", TBLEQU},
      {"TBLMYC", TBLMYC},
      {"UPDLOG", UPDLOG, [](StationScreens& t, data::Program&) { t.request_contact(1, data::CHANGE); }, true},
      // A new contact as a logbook table prepares it: the contacts read, the buffer cleared.
      {"UPDLOG_NEW", UPDLOG,
       [](StationScreens&, data::Program& p) {
         p.LOG.set_position(p.LOG.QSOID_KY);
         p.LOG.previous();
         p.LOG.clear();
         p.LOG.QSO_ID = 13;
         p.ACTION = data::ADD;
       },
       true, false},
      {"UPDLOG_M", UPDLOG_M, [](StationScreens& t, data::Program&) { t.request_contact(1, data::CHANGE); }},
      {"UPDCOU", UPDCOU, [](StationScreens& t, data::Program& p) { t.request(p.COU, t.norway, data::CHANGE); }, true},
      {"UPDFRQ", UPDFRQ, [](StationScreens& t, data::Program& p) { t.request(p.FRQ, t.calling, data::CHANGE); }, true},
      {"UPDIOT", UPDIOT, [](StationScreens& t, data::Program& p) { t.request(p.IOT, t.lofoten, data::CHANGE); }, true},
      {"UPDEQU", UPDEQU, [](StationScreens& t, data::Program& p) { t.request(p.EQU, t.long_names, data::CHANGE); }, true},
      {"UPDMYC", UPDMYC, [](StationScreens& t, data::Program& p) { t.request(p.MYC, t.la1abc, data::CHANGE); }, true},
      {"UPDSYS", UPDSYS, nullptr, true},
      {"UPDRPTLOG", UPDRPTLOG, nullptr, true},
  };
  return screens;
}

// Seeds the station and opens the screen as its caller would; returns when it is left.
class EveryScreen : public StationScreens, public ::testing::WithParamInterface<StationScreen> {
 protected:
  void open() {
    const StationScreen& s = GetParam();
    seed_station();
    if (s.prepare) s.prepare(*this, p);
    s.procedure(p);
  }
};

}  // namespace talvex::testing
