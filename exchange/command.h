// The command-line commands beside the screens: export-adif and import-adif, backup and
// restore, run in a station directory as the program is; server-init and server-push, which
// make a shared log and fill it from a station.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/program.h"
#include "runtime/config/station_config.h"

namespace talvex::exchange {

// The commands' lines of the program's usage text.
inline constexpr const char* kCommandUsage =
    "       talvex export-adif FILE [--from yyyy/mm/dd] [--to yyyy/mm/dd] [--dig-mode MODE]\n"
    "       talvex import-adif FILE [--dry-run] [--update] [--verbose]\n"
    "       talvex backup [DIR] [--server CONNINFO]\n"
    "       talvex restore DIR\n"
    "       talvex server-init CONNINFO\n"
    "       talvex server-push CONNINFO\n"
    "       talvex [--server CONNINFO]  (the ADIF commands take --server too)\n";
inline constexpr const char* kCommandHelp =
    "Commands (run in the station directory while the screens are not):\n"
    "  export-adif FILE  every contact, or those of the dates given, in QSO-number order, as\n"
    "                    ADIF 3.1.6; a FILE ending in .adx is written as ADX, - is standard output;\n"
    "                    --dig-mode names ADIF's MODE (RTTY, FT8, ...) for the DIG contacts\n"
    "                    logged here, which are otherwise written without one\n"
    "  import-adif FILE  an ADI or ADX file into the logbook, - for standard input; --dry-run\n"
    "                    checks and counts everything and writes nothing; --update gives a\n"
    "                    contact already in the log what its duplicate adds (a card received,\n"
    "                    dates, other fields); --verbose lists every rejected record, which\n"
    "                    are otherwise grouped by reason beyond 20\n"
    "  backup [DIR]      every data file copied and checked into a new folder named by\n"
    "                    the UTC time under DIR (backup_dir of TALVEX.CFG, else BACKUP);\n"
    "                    while the screens run, they make it at their\n"
    "                    next wait for a key (the command waits 60 s);\n"
    "                    with a server, the shared log copied into data\n"
    "                    files of its own beside the station's, which\n"
    "                    restore puts back as any backup\n"
    "  restore DIR       the backup in DIR put in place of the data files, which are\n"
    "                    kept in DBDATA/BEFORE-RESTORE-<time>\n"
    "  server-init CONNINFO  the shared log made, empty, in an empty database\n"
    "  server-push CONNINFO  the station's log and reference files copied into the\n"
    "                    empty shared log server-init made, record numbers kept\n"
    "Exit status: 0 done, 1 not done (the reason on standard error, nothing changed),\n"
    "2 usage error or a shared log that cannot be used, 3 TALVEX is running (backup,\n"
    "restore: its data files are in use).\n"
    "Settings: TALVEX.CFG in the station directory, one name = value a line (see\n"
    "talvex(1)); a fault in it stops the program and the commands (exit status 2).\n"
    "--server CONNINFO names the shared log's server before TALVEX_SERVER and the\n"
    "file's server setting: the log and reference files are then kept there.\n";

// The exit status of backup and restore when a running program holds the data files.
inline constexpr int kStatusInUse = 3;

// Whether arg names one of the commands.
bool is_command(std::string_view arg);

// The station's configuration a run works with (config::station_config): 0 and config filled,
// or 2 after a line on standard error for each fault.
int settle_config(const std::optional<std::string>& server, config::StationConfig& config);

// With a server set in config, the shared log checked before anything is opened
// (pgstore::check_shared_log): 0 and place ("host/database") when it is there to be used, 0 and
// place empty when no server is set, or 2 after its one line on standard error.
int settle_server(const config::StationConfig& config, std::string& place);

// The station's shared files live on config's server from now on, as they are opened; with no
// server set nothing changes.
void use_shared_log(const config::StationConfig& config, data::DataFiles& f);

// Finishes a restore of the station's files that was cut short (backup::finish_interrupted_restore),
// saying so on standard error; false, after a line on standard error, when it cannot, and
// the files must not be opened.
bool settle_restore();

// The backup at the end of a run of the screens, as config says (none when backup_keep is 0),
// the oldest beyond backup_keep removed: a line on standard output where it went, or on
// standard error why it failed. With a server set none is made (a copy of the whole shared log
// at every position's every exit would hold each exit up): a line on standard output says so,
// naming shared_log ("host/database"), where the log is kept.
void backup_at_exit(const config::StationConfig& config, const std::string& shared_log = {});

// Runs the command args[0] with its arguments; returns the exit status: 0 done, 1 could not
// (one line on standard error, nothing changed), 2 usage error (the usage on standard error) or
// a fault in the configuration, kStatusInUse when the data files are held by a running program.
int run_command(std::span<const char* const> args);

}  // namespace talvex::exchange
