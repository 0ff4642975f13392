// The command-line commands beside the screens: export-adif and import-adif, run in a station
// directory as the program is.
#pragma once
#include <span>
#include <string_view>

namespace talvex::exchange {

// The commands' lines of the program's usage text.
inline constexpr const char* kCommandUsage =
    "       talvex export-adif FILE [--from yyyy/mm/dd] [--to yyyy/mm/dd]\n"
    "       talvex import-adif FILE [--dry-run]\n";
inline constexpr const char* kCommandHelp =
    "Commands (run in the station directory while the screens are not):\n"
    "  export-adif FILE  every contact, or those of the dates given, in QSO-number order, as\n"
    "                    ADIF 3.1.6; a FILE ending in .adx is written as ADX, - is standard output\n"
    "  import-adif FILE  an ADI or ADX file into the logbook, - for standard input; --dry-run\n"
    "                    checks and counts everything and writes nothing\n"
    "Exit status: 0 done, 1 not done (the reason on standard error, nothing changed),\n"
    "2 usage error.\n";

// Whether arg names one of the commands.
bool is_command(std::string_view arg);

// Runs the command args[0] with its arguments; returns the exit status: 0 done, 1 could not
// (one line on standard error, nothing changed), 2 usage error (the usage on standard error).
int run_command(std::span<const char* const> args);

}  // namespace talvex::exchange
