// The station's configuration file TALVEX.CFG: the settings of what goes beyond the data files
// in DBDATA (the shared log's server, the rig, the backups), one `name = value` a line. The
// parse is apart from the reading, and the server's precedence (option, environment, file) apart
// from both, so that each is tested by itself.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::config {

inline constexpr const char* kFileName = "TALVEX.CFG";
inline constexpr const char* kServerVariable = "TALVEX_SERVER";
inline constexpr int kDefaultBackupKeep = 10;

// What the configuration sets; a setting left out is empty.
struct StationConfig {
  std::optional<std::string> server;    // a libpq connection string or URI, as written
  std::optional<int> rig_model;         // the Hamlib model number
  std::optional<std::string> rig_port;  // a serial device, or host:port of a rigctld
  std::optional<int> rig_speed;         // baud
  std::optional<std::string> backup_dir;
  std::optional<int> backup_keep;  // how many backups are kept; 0: none is made at exit
  // Where server came from: "--server", "TALVEX_SERVER" or "TALVEX.CFG line N"; empty with none.
  std::string server_from;

  int backups_kept() const { return backup_keep.value_or(kDefaultBackupKeep); }
  bool operator==(const StationConfig&) const = default;
};

// A configuration, or what is wrong with it: one line of text for each fault, in file order.
struct ConfigResult {
  StationConfig config;
  std::vector<std::string> errors;
  bool ok() const { return errors.empty(); }
};

// Parses the text of a configuration file; file is its name in the faults, which read
// `TALVEX.CFG line 3 (rig_model = abc): what is wrong`.
ConfigResult parse_config(std::string_view text, std::string_view file = kFileName);
// Reads and parses the file at path; a file that does not exist sets nothing.
ConfigResult read_config(const std::filesystem::path& path);

// What is wrong with a server setting ("needs a connection string", "holds a control
// character"), or empty when it will do.
std::string server_fault(std::string_view conninfo);

// The configuration read with the server a run uses: option, else environment (unset or empty
// is none), else the file's. A bad option or environment value is a fault; so are the file's own.
ConfigResult with_server(ConfigResult read, const std::optional<std::string>& option, const char* environment);

// The station's configuration: ./TALVEX.CFG, its server from option, else TALVEX_SERVER, else
// the file.
ConfigResult station_config(const std::optional<std::string>& server_option);

// text with every password in it shown as ***: a conninfo keyword password=..., a URI's
// user:password@ and its password=... parameter.
std::string masked_conninfo(std::string_view text);

}  // namespace talvex::config
