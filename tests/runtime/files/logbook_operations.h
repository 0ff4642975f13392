// The record-file operations the fault tests interrupt, over a small seeded logbook, and the
// states they compare: every order as the open file reads it, and the closed file as an outside
// reader sees it.
#pragma once
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/files_fixture.h"

namespace talvex::files::testing {

using data::LogFile;

// Records written after each fault or power cut, to see that writing goes on; the states
// compared leave them out.
constexpr int32_t FIRST_MARKER = 900;

struct Outcome {
  int code;
  std::string text;
};

struct Operation {
  const char* name;
  std::function<void(LogFile&)> prepare;  // before the fault is armed or the cut; may be empty
  std::function<void(LogFile&)> run;      // leaves the operation's error in the session
  bool closes = false;                    // run closes the file (so it is opened again after)
};

inline void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

inline void set_qso(LogFile& log, int32_t id, std::string_view call, int32_t date, int16_t country, std::string_view memo) {
  log.clear();
  log.QSO_ID = id;
  log.CALLSIGN = call;
  log.OPERATOR = std::string(call) + " OP";
  log.DATE = date;
  log.COU_ID = country;
  log.MEMO = memo;
}

inline std::string memo_of(int32_t id) { return "memo of " + std::to_string(id) + " " + std::string(60 + 40 * id, 'm'); }

// Stops at the first error and gives it; the error of the last step otherwise.
inline Outcome steps(LogFile& log, std::initializer_list<std::function<void(LogFile&)>> list) {
  for (const auto& step : list) {
    step(log);
    if (log.error_code() != 0) break;
  }
  return {log.error_code(), log.error_text()};
}

inline const Operation OPERATIONS[] = {
    {"add", {}, [](LogFile& log) { set_qso(log, 7, "NEWCALL", 20240107, 3, memo_of(7)), log.add(); }},
    {"put", {},
     [](LogFile& log) {
       steps(log, {[](LogFile& l) { l.read(4); },
                   [](LogFile& l) {
                     l.CALLSIGN = "CHANGED";
                     l.DATE = 20230101;
                     l.COU_ID = 9;
                     l.MEMO = "a memo of another length";
                     l.put();
                   }});
     }},
    {"remove", {}, [](LogFile& log) { steps(log, {[](LogFile& l) { l.read(3); }, [](LogFile& l) { l.remove(); }}); }},
    {"pack", {}, [](LogFile& log) { log.pack(); }},
    {"rebuild keys", {}, [](LogFile& log) { log.rebuild_keys(); }},
    // As a bulk procedure does it: at the first error it rolls the batch back.
    {"batch",
     {},
     [](LogFile& log) {
       Outcome out = steps(log, {[](LogFile& l) { l.begin(); },
                                 [](LogFile& l) { set_qso(l, 7, "BULK1", 20240107, 3, memo_of(7)), l.add(); },
                                 [](LogFile& l) { set_qso(l, 8, "BULK2", 20240101, 1, memo_of(8)), l.add(); },
                                 [](LogFile& l) { l.read(4); },
                                 [](LogFile& l) { l.DATE = 20200101, l.put(); },
                                 [](LogFile& l) { l.read(3); },
                                 [](LogFile& l) { l.remove(); },
                                 [](LogFile& l) { l.commit(); }});
       if (out.code != 0) {
         log.rollback();
         EXPECT_EQ(log.error_code(), 0) << "rollback: " << log.error_text();
         log.session().set_error(out.code, out.text);
       }
     }},
    // Close copies the write-ahead log into the file; after a pack that also shortens the file.
    {"close after pack", [](LogFile& log) { log.pack(); }, [](LogFile& log) { log.close(); }, true},
};

// The closed file as an outside reader sees it.
struct Stored {
  std::string integrity;
  std::vector<std::string> rows;  // record-number order, markers left out
  std::string markers;            // how many markers it holds
  bool operator==(const Stored&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Stored& s) {
  os << "integrity " << s.integrity << ", " << s.markers << " markers, rows:";
  for (const auto& r : s.rows) os << "\n  " << r.substr(0, 40);
  return os;
}

// "record number:QSO number" along record-number order and each key, markers left out.
using Orders = std::vector<std::vector<std::string>>;

inline Orders orders(LogFile& log) {
  Orders all;
  const Key* keys[] = {nullptr, &log.QSOID_KY, &log.DATE_KY, &log.CALLSIGN_KY, &log.OPERATOR_KY, &log.COUID_KY};
  for (const Key* k : keys) {
    k ? log.set_position(*k) : log.set_position();
    std::vector<std::string> along;
    for (log.next(); log.error_code() == 0; log.next())
      if (log.QSO_ID < FIRST_MARKER) along.push_back(std::to_string(log.record_number()) + ":" + std::to_string(log.QSO_ID));
    EXPECT_EQ(log.error_code(), RECORD_NOT_AVAILABLE) << log.error_text();
    all.push_back(std::move(along));
  }
  return all;
}

// The logbook every case starts from: six contacts with memos, two of them removed (gaps for
// pack), the file closed and kept aside as the seed.
class SeededLogbook : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override {
    data::DataFiles files(station.root());
    auto& log = files.LOG;
    log.create();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    const char* calls[] = {"PA1AA", "ON4BB", "PA1AA", "DL2CC", "F5DD", "ON4BB"};
    for (int32_t id = 1; id <= 6; ++id) {
      set_qso(log, id, calls[id - 1], 20240100 + id % 3, static_cast<int16_t>(id % 2), memo_of(id));
      log.add();
      ASSERT_EQ(log.error_code(), 0) << log.error_text();
    }
    for (int32_t gone : {2, 5}) {
      log.read(gone);
      log.remove();
      ASSERT_EQ(log.error_code(), 0) << log.error_text();
    }
    log.close();
    std::filesystem::copy_file(file(), seed());
  }

  std::filesystem::path file() const { return station.file("LOGBOOK"); }
  std::filesystem::path seed() const { return station.root() / "seed"; }

  // The seeded file in place, closed.
  void place_seed() {
    std::filesystem::remove(file().string() + "-wal");
    std::filesystem::copy_file(seed(), file(), std::filesystem::copy_options::overwrite_existing);
  }
  // Opens the file and prepares it for the operation.
  void open_prepared(LogFile& log) {
    log.open();
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
    if (GetParam().prepare) GetParam().prepare(log);
    ASSERT_EQ(log.error_code(), 0) << log.error_text();
  }
  void start(LogFile& log) {
    place_seed();
    open_prepared(log);
  }

  // Closes the file and looks at it from outside.
  Stored look(LogFile& log) {
    log.close();
    RawDb raw(file());
    std::string marker = " QSO_ID >= " + std::to_string(FIRST_MARKER);
    return {raw.value("PRAGMA integrity_check"),
            raw.rows("SELECT * FROM LOGBOOK WHERE NOT" + marker + " ORDER BY RECNO"),
            raw.value("SELECT count(*) FROM LOGBOOK WHERE" + marker)};
  }

  talvex::testing::TempStation station;
};

// The test name of an operation: its name without blanks.
inline std::string operation_name(const ::testing::TestParamInfo<Operation>& info) {
  std::string name;
  for (char c : std::string(info.param.name))
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
}

}  // namespace talvex::files::testing
