// The talvex program: takes the terminal over, runs the start-up procedure (which runs the main
// menu) and gives the terminal back on every way out. The files close with the program context,
// before the terminal is restored. A start-up that could not open the data files exits with 1,
// so that a script starting the program sees the failure. The ADIF commands run without the
// terminal. The printouts find the PDF helper where the program was installed. The station's
// configuration is settled first: a fault in it stops the program before the terminal is taken
// over; a restore cut short is finished then. A rig named there is opened beside the
// screens, its worker thread reading it. A run that opened its files ends with a backup of them,
// made once they are closed and the terminal is given back (with a server, a line that none is
// made); while it runs, it makes the backups
// `talvex backup` asks of it. With a server set, the shared log is checked before the terminal
// is taken over (a fault: its line and exit status 2), and the log and reference files are
// opened on it.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell.h"
#include "exchange/command.h"
#include "runtime/console/console.h"
#include "runtime/printer/printer.h"
#include "runtime/rig/rig.h"
#include "runtime/terminal/terminal_backend.h"

namespace {

constexpr const char* kUsage =
    "Usage: talvex [--help | --version]\n";
constexpr const char* kAbout =
    "A keyboard-driven logbook for 11-metre-band radio operators.\n"
    "Run it in the station directory: it keeps its data files in ./DBDATA\n"
    "(which must exist) and reads its help from TALVEX.HLP. F1 shows help.\n";

void usage(std::FILE* out) {
  std::fputs(kUsage, out);
  std::fputs(talvex::exchange::kCommandUsage, out);
  std::fputs(kAbout, out);
  std::fputs(talvex::exchange::kCommandHelp, out);
}

// Runs the program; false when it ended in the stop dialog of start-up, some data file unopened.
bool run(const talvex::config::StationConfig& station, const std::string& shared_log) {
  talvex::printer::set_pdf_helper(talvex::installed_pdf_helper());
  std::optional<talvex::rig::Rig> rig;
  if (station.rig_model)
    rig.emplace(talvex::rig::RigSettings{
        .model = *station.rig_model, .port = station.rig_port.value_or(""), .speed = station.rig_speed});
  talvex::terminal::TerminalBackend backend;
  talvex::console::Console con(backend);
  talvex::data::Program p(con);
  if (rig) p.rig = &*rig;
  talvex::backup::BackupService backups(std::filesystem::path(p.LOG.path()).parent_path());
  con.set_service([&p, &backups] { talvex::serve_backups(p, backups); });
  talvex::exchange::use_shared_log(station, p);
  p.shared_log = shared_log;
  talvex::console::run_program(con, [&p] { talvex::TALVEX(p); });
  for (const talvex::files::RecordFile* file : p.files_in_opening_order())
    if (!file->is_open()) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    usage(stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("talvex %s\n", talvex::data::PROGRAM_VERSION);
    return 0;
  }
  if (argc >= 2 && talvex::exchange::is_command(argv[1]))
    return talvex::exchange::run_command({argv + 1, static_cast<size_t>(argc - 1)});
  std::optional<std::string> server;
  if (argc == 3 && std::string_view(argv[1]) == "--server") server = argv[2];
  else if (argc != 1) {
    usage(stderr);
    return 2;
  }
  talvex::config::StationConfig station;
  if (int status = talvex::exchange::settle_config(server, station)) return status;
  std::string shared_log;
  if (int status = talvex::exchange::settle_server(station, shared_log)) return status;
  if (!talvex::exchange::settle_restore()) return 1;
  try {
    if (run(station, shared_log)) {
      talvex::exchange::backup_at_exit(station, shared_log);
      return 0;
    }
    std::fputs("talvex: the data files in ./DBDATA could not be opened\n", stderr);
    return 1;
  } catch (const std::exception& e) {  // after the terminal has been given back
    std::fprintf(stderr, "talvex: %s\n", e.what());
    return 1;
  }
}
