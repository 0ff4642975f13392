// Where the help file is found: beside the station (the current directory) first, so that an
// operator's own copy wins, else where the program was installed.
#include <system_error>

#include "app/shell.h"

namespace talvex {

std::filesystem::path help_file_path(const std::filesystem::path& install_dir) {
  const std::filesystem::path name = "TALVEX.HLP";
  std::error_code ec;
  if (std::filesystem::exists(name, ec) || install_dir.empty()) return name;
  return install_dir / name;
}

}  // namespace talvex
