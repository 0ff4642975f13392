// The program context: the record buffers and files of the eight data files, the request code
// ACTION and the program-wide MEM variables, passed by reference to every procedure instead of
// globals. A test builds one over a temporary directory and a scripted console.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/logbook.h"
#include "data/reference.h"
#include "data/settings.h"
#include "runtime/files/error.h"

namespace talvex::console {
class Console;
}
namespace talvex::rig {
class Rig;
}

namespace talvex::data {

// Totals of the log analysis.
struct Totals {
  int32_t TOT_WORKED_QSOS = 0;
  int32_t TOT_CONFIRMED_QSOS = 0;
  int32_t TOT_WORKED = 0;
  int32_t TOT_CONFIRMED = 0;
};

// Program-wide variables; texts are blank-padded to their size.
struct Mem {
  Mem();
  Text<30> MESSAGE;  // the update forms' message line
  Text<5> VERSION;   // "1.0.1"
  Text<13> LAST_MYCALL;
  Text<30> RPT_DEVICE;
  int16_t RPT_PAGE = 0;
  int16_t RPT_LINE = 0;
  int32_t FROM_DATE = 0;
  int32_t TO_DATE = 0;
  Totals TOTALS;
};

inline constexpr const char* PROGRAM_VERSION = "1.0.1";

// The eight data files with their record buffers, over one session. They live in root/DBDATA
// and are not opened here: start-up opens them in order.
struct DataFiles {
  explicit DataFiles(std::filesystem::path root = ".");
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;

  files::Session FILES;  // the files' directory and the runtime's last error
  VersionFile VER;
  SettingsFile SYS;
  LogFile LOG;
  CountryFile COU;
  IotaFile IOT;
  FrequencyFile FRQ;
  EquipmentFile EQU;
  MycallFile MYC;

  // The eight files in the order start-up opens them: VER, SYS, LOG, COU, IOT, FRQ, EQU, MYC.
  std::array<files::RecordFile*, 8> files_in_opening_order();
};

// The request codes in ACTION: a table asks its form to add, change or delete the record in the
// buffer, a form asks a table to select one; DONE is the answer that the request was carried out
// (a form wrote, a lookup chose).
enum Request : int16_t { DONE = 0, ADD = 1, CHANGE = 2, DELETE = 3, SELECT = 4 };

struct Program : DataFiles {
  explicit Program(console::Console& con, std::filesystem::path root = ".");

  console::Console& con;
  int16_t ACTION = DONE;
  Mem MEM;
  // The station's rig (runtime/rig), which the program owns; none when TALVEX.CFG names none.
  rig::Rig* rig = nullptr;
  // Where the shared log is ("host/database"), which the main menu shows; empty for a station
  // whose files are all its own.
  std::string shared_log;
};

// Keeps ACTION aside while a screen calls another one and puts it back when the scope ends, so
// that what the callee leaves in ACTION never reaches the caller by accident. Optionally sets the
// request of the call. restore() puts the kept value back early (a table at the top of each
// pass); answer() changes what is put back (a table leaving with its lookup choice).
class KeptAction {
 public:
  explicit KeptAction(Program& p) : p_(p), kept_(p.ACTION) {}
  KeptAction(Program& p, int16_t request) : KeptAction(p) { p.ACTION = request; }
  ~KeptAction() { p_.ACTION = kept_; }
  KeptAction(const KeptAction&) = delete;
  KeptAction& operator=(const KeptAction&) = delete;

  int16_t kept() const { return kept_; }
  void restore() const { p_.ACTION = kept_; }
  void answer(int16_t value) { kept_ = value; }

 private:
  Program& p_;
  int16_t kept_;
};

}  // namespace talvex::data
