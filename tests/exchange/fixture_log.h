// A small logbook with every field of every contact filled: each mode, the QSL states, memos,
// names beyond ASCII, countries chosen against the callsign's number, an address without its
// street, and the reference records its numbers name. Two stations given the same reference
// records can then exchange it.
#pragma once
#include "runtime/text/datetime.h"
#include "tests/exchange/exchange_fixture.h"

namespace talvex::exchange::testing {

inline void add_references(Station& s) {
  s.country(2, "Italia", 26);
  s.country(3, "Norge", 0);
  s.country(4, "Sardegna", 26);
  s.country(5, "Ελλάδα", 0);
  s.equipment(1, "Base", "Vertical", 4);
  s.equipment(7, "Mobil", "Whip", 12);
  s.frequency(27555, 19, "A");
}

struct FixtureContact {
  int32_t qso;
  const char* call;
  const char* mode;
  int16_t country;
  const char* name;
  const char* memo;  // lines separated by '\n'
  const char* qsl;
  int32_t tx_qsl_days, rx_qsl_days;  // after the contact's date; -1: none
};

inline const FixtureContact kFixture[] = {
    {1, "26AT001", "USB", 2, "Giuseppe Verdi", "Worked on a good opening.\nCard via bureau.", "Yes", 2, 30},
    {2, "LA1ABC", "AM", 3, "Bjørn Ødegård", "Ålesund, første QSO\nmed ny antenne", "Yes", 1, -1},
    {5, "26XY9", "LSB", 4, "Efisio Nonnis", "", "Yes", -1, -1},
    {6, "SV1ZZ", "FM", 5, "Αλέξανδρος Παππάς", "Πολύ καλό σήμα", "No", -1, -1},
    {7, "UA3ABC", "CW", 0, "Жанна Щукина", "Щ and Ж in the name", "Yes", 3, 10},
    {9, "DL2XYZ", "DIG", 0, "Günter Weiß", "", "No", -1, -1},
    {12, "26QQ2", "AM", 3, "Ola Nordmann", "", "Yes", 0, 0},  // a country of division 0 against the number
};

inline void fill(data::LogFile& log, const FixtureContact& c, int i) {
  const int32_t day = text::day_number({2026, 3, 1 + i});
  log.QSO_ID = c.qso;
  log.MYCALL = i % 2 ? "LA9XX" : "LA9XX/P";
  log.DATE = day;
  log.START_TIME = text::time_value(10 + i, 5 * i, 17);
  log.END_TIME = i == 3 ? text::time_value(1, 2, 3) : text::time_value(10 + i, 5 * i + 4);
  log.FREQUENCY = i == 0 ? 27555 : 26965 + 10 * i;
  log.MODE = c.mode;
  log.TX_RST = i % 2 ? "59" : "5/9";
  log.RX_RST = "57";
  log.QSB = i % 2 ? "Yes" : "No";
  log.QRM = i % 3 ? "No" : "Yes";
  log.QRN = i == 4 ? "Yes" : "No";
  log.CONDS = i % 2 ? "Good" : "Poor skip";
  log.CALLSIGN = c.call;
  log.OPERATOR = c.name;
  log.ADDRESS = i == 5 ? "" : "Via Roma " + std::to_string(i + 1);  // one without a street
  log.PROVINCE = i == 1 ? "Møre og Romsdal" : "Provincia " + std::to_string(i);
  log.POSTAL_CODE = std::to_string(1000 + i);
  log.POSTAL_NAME = i == 1 ? "Ålesund" : "Town " + std::to_string(i);
  log.COU_ID = c.country;
  log.IOT_ID = i == 2 ? "EU-024" : "";
  log.QSL_TEXT = "Tnx for the QSO, 73 & good DX";
  log.QSL = c.qsl;
  log.TX_QSL = c.tx_qsl_days < 0 ? 0 : day + c.tx_qsl_days;
  log.RX_QSL = c.rx_qsl_days < 0 ? 0 : day + c.rx_qsl_days;
  log.EQU_ID = i % 2 ? 7 : 1;
  std::string memo;
  std::string_view lines = c.memo;
  while (!lines.empty()) {
    size_t end = lines.find('\n');
    memo += text::fit(lines.substr(0, end), data::LOG_MEMO_LINE);
    lines = end == std::string_view::npos ? "" : lines.substr(end + 1);
  }
  log.MEMO = memo;
}

inline void add_fixture_log(Station& s) {
  int i = 0;
  for (const FixtureContact& c : kFixture) {
    fill(s.blank_contact(), c, i++);
    s.files.LOG.add();
    EXPECT_EQ(s.files.LOG.error_code(), 0) << s.files.LOG.error_text();
  }
}

}  // namespace talvex::exchange::testing
