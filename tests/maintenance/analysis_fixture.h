// A station for the log analysis: countries seeded with counters, a big logbook seeded in one
// statement, and the counters, totals and progress texts read back.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "tests/logbook/fixture.h"
#include "tests/support/files_fixture.h"

namespace talvex::testing {

// A country's COU:ID and its four counters: WORKED_QSOS, WORKED, CONFIRMED_QSOS, CONFIRMED.
using Counts = std::array<int64_t, 5>;
// MEM:TOT_WORKED_QSOS, TOT_CONFIRMED_QSOS, TOT_WORKED, TOT_CONFIRMED.
using Totals = std::array<int64_t, 4>;

// The contacts seed_contacts makes: number i (from 1) with country 1 + i % countries, confirmed
// when confirmed_every divides i (0: none).
inline std::string seeded_contacts_sql(int n, int countries, int confirmed_every) {
  std::string confirmed = confirmed_every ? "CASE WHEN i % " + std::to_string(confirmed_every) + " = 0 THEN 80000 ELSE 0 END" : "0";
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
         ") INSERT INTO LOGBOOK (QSO_ID, CALLSIGN, COU_ID, RX_QSL, QSL) SELECT i, 'CALL' || i, 1 + i % " +
         std::to_string(countries) + ", " + confirmed + ", 'Yes' FROM n";
}

class AnalysisTest : public LogbookTest {
 public:
  // A country with the counters an earlier analysis left (c[0], the ID, is id).
  int32_t add_counted_country(int id, const std::string& name, Counts c, int division = 0,
                              const std::string& continent = "", const std::string& waz = "") {
    int32_t number = add_country(id, name, division, continent, waz);
    p.COU.read(number);
    p.COU.WORKED_QSOS = static_cast<int32_t>(c[1]);
    p.COU.WORKED = static_cast<uint8_t>(c[2]);
    p.COU.CONFIRMED_QSOS = static_cast<int32_t>(c[3]);
    p.COU.CONFIRMED = static_cast<uint8_t>(c[4]);
    p.COU.put();
    EXPECT_EQ(p.COU.error_code(), 0) << p.COU.error_text();
    p.COU.clear();
    return number;
  }

  // n contacts written straight into the logbook (see seeded_contacts_sql), with the files
  // closed meanwhile.
  void seed_contacts(int n, int countries, int confirmed_every) {
    close_files();
    EXPECT_EQ(files::testing::RawDb(station.file("LOGBOOK")).exec(seeded_contacts_sql(n, countries, confirmed_every)), "");
    open_files();
  }

  // No contact and no country.
  void reset_station() {
    for (files::RecordFile* f : {static_cast<files::RecordFile*>(&p.LOG), static_cast<files::RecordFile*>(&p.COU)}) {
      f->set_position();
      for (f->next(); f->error_code() == 0; f->next()) f->remove();
    }
  }

  // Every country in COU:ID order with its counters.
  std::vector<Counts> counts() {
    std::vector<Counts> out;
    p.COU.set_position(p.COU.ID_KY);
    for (p.COU.next(); p.COU.error_code() == 0; p.COU.next())
      out.push_back({p.COU.ID, p.COU.WORKED_QSOS, p.COU.WORKED, p.COU.CONFIRMED_QSOS, p.COU.CONFIRMED});
    return out;
  }

  Totals totals() const {
    const data::Totals& t = p.MEM.TOTALS;
    return {t.TOT_WORKED_QSOS, t.TOT_CONFIRMED_QSOS, t.TOT_WORKED, t.TOT_CONFIRMED};
  }

  // Whether the screen shows the analysis window (its frame's corner in its colour).
  static bool analysing(const console::ScreenImage& s) { return s.at(11, 14).ch == U'┌' && s.at(11, 14).attr == 0x4C; }

  // The text of the analysis window's field in every screen presented while it was open.
  std::vector<std::string> progress_texts() const {
    std::vector<std::string> out;
    for (const console::ScreenImage& s : script.presented)
      if (analysing(s)) out.push_back(s.text(12, 16, 50));
    return out;
  }
};

}  // namespace talvex::testing
