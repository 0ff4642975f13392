// What the end-to-end tests of the shared log do with a station directory: run the built program
// there as an operator would (TALVEX_SERVER unset, no password file), log contacts into its files,
// and name the test's database as the program does.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/program.h"
#include "tests/support/command.h"
#include "tests/support/temp_station.h"

namespace talvex::testing {

// Runs talvex in the station directory with args, TALVEX_SERVER unset and no password file.
inline CommandResult talvex_at(const TempStation& station, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"env", "-u", "TALVEX_SERVER", "-C", station.root().string(),
                                   "PGPASSFILE=/nonexistent", TALVEX_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_command(argv);
}

// "host/database" as the program names the test's database.
inline std::string place_of(const std::string& conninfo) {
  return "127.0.0.1/" + conninfo.substr(conninfo.rfind('=') + 1);
}

// Contact QSO number id with call, on 27.555 FM from LA9XYZ, added to the open logbook of f.
inline void add_contact(data::DataFiles& f, int32_t id, const char* call) {
  f.LOG.clear();
  f.LOG.QSO_ID = id;
  f.LOG.CALLSIGN = call;
  f.LOG.MYCALL = "LA9XYZ";
  f.LOG.DATE = 739000 + id;
  f.LOG.START_TIME = 1200 * 100;
  f.LOG.FREQUENCY = 27555;
  f.LOG.MODE = "FM";
  f.LOG.COU_ID = 1;
  f.LOG.add();
  ASSERT_EQ(f.LOG.error_code(), 0) << f.LOG.error_text();
}

// server-init and server-push of the station into the empty database server.
inline void make_shared_log(const TempStation& station, const std::string& server) {
  CommandResult init = talvex_at(station, {"server-init", server});
  ASSERT_EQ(init.status, 0) << init.err;
  CommandResult push = talvex_at(station, {"server-push", server});
  ASSERT_EQ(push.status, 0) << push.err;
}

}  // namespace talvex::testing
