// Positions of a shared log: each its own station (its local settings) and its own program
// context over a scripted console, every shared file on one database of the tests' cluster.
#pragma once
#include <memory>
#include <string>

#include "runtime/pgstore/server.h"
#include "runtime/text/datetime.h"
#include "tests/app/fixture.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/program_in_tmux.h"

namespace talvex::testing {

struct Position {
  // Every file opened, or created when missing: the first position creates the shared tables.
  explicit Position(const std::string& conninfo) {
    pgstore::use_server(p.FILES, conninfo);
    for (files::RecordFile* f : p.files_in_opening_order()) {
      f->open();
      if (f->error_code() == files::NO_DATA_FILE) f->create();
      EXPECT_EQ(f->error_code(), 0) << f->definition().name << ": " << f->error_text();
    }
  }
  void close() {
    for (files::RecordFile* f : p.files_in_opening_order()) f->close();
  }

  // A contact that the entry form's checks let through (the records of SharedLogTest::SetUp).
  void add_contact(int32_t qso_id, const char* callsign, int16_t country = 0,
                   int32_t time = text::time_value(10, 0)) {
    p.LOG.clear();
    p.LOG.QSO_ID = qso_id;
    p.LOG.CALLSIGN = callsign;
    p.LOG.COU_ID = country;
    p.LOG.DATE = text::day_number({2024, 6, 1});
    p.LOG.START_TIME = p.LOG.END_TIME = time;
    p.LOG.FREQUENCY = 27555;
    p.LOG.MODE = "FM";
    p.LOG.MYCALL = "LA9XYZ";
    p.LOG.EQU_ID = 1;
    p.LOG.QSB = p.LOG.QRM = p.LOG.QRN = "No";
    p.LOG.QSL = "No";
    p.LOG.add();
    EXPECT_EQ(p.LOG.error_code(), 0) << p.LOG.error_text();
  }
  // The contact with this QSO number read into the buffer, as a table reads it; false when none.
  bool read_contact(int32_t qso_id) {
    p.LOG.clear();
    p.LOG.QSO_ID = qso_id;
    p.LOG.read(p.LOG.QSOID_KY);
    return p.LOG.error_code() == 0;
  }
  // Whether any screen presented showed a stop dialog's failure.
  bool showed_a_failure() const {
    for (const console::ScreenImage& s : script.presented)
      for (int row = 1; row <= 25; ++row)
        if (s.text(row, 1, 80).find("Feil: ") != std::string::npos) return true;
    return false;
  }

  TempStation station;
  RecordingBackend script;
  console::Console con{script};
  data::Program p{con, station.root()};
};

// Two positions, a and b, on a fresh database: each with the settings of a station in real-time
// entry at 10:30 on 2024/06/01, the shared files holding seed_reference's records (own callsign
// LA9XYZ, equipment 1, 27.555 MHz, Norway as country 1).
class SharedLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TALVEX_PG_CLUSTER(cluster);
    conninfo = cluster->fresh_database();
    a = std::make_unique<Position>(conninfo);
    b = std::make_unique<Position>(conninfo);
    for (Position* at : {a.get(), b.get()}) settle(*at);
    seed_reference(a->p);
    ASSERT_EQ(a->p.COU.error_code(), 0) << a->p.COU.error_text();
  }

  // A position's own settings, in its buffer as the main menu leaves them.
  static void settle(Position& at) {
    at.script.at(10, 30).on(2024, 6, 1);
    data::SettingsRecord& s = at.p.SYS;
    s.CALLSIGN = "LA9XYZ";
    s.CREATE_MODE = "RealTime";
    s.DEF_MODE = "FM";
    s.DEF_EQUIPMENT = 1;
  }

  // Runs a statement on the test database outside the positions; "" on success.
  std::string exec(const std::string& sql) const { return PgCluster::exec(conninfo, sql); }

  std::string conninfo;
  std::unique_ptr<Position> a, b;
};

}  // namespace talvex::testing
