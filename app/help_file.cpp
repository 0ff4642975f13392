// Where the help file is found: beside the station (the current directory) first, so that an
// operator's own copy wins, else where the program was installed: the data directory below the
// prefix an installed program's bin/ lies in, or, for a program run from its build tree, the
// source tree.
#include <system_error>

#include "app/shell.h"

namespace talvex {

std::filesystem::path installed_data_dir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path dir = exe.parent_path().parent_path() / TALVEX_DATA_SUBDIR;
    if (std::filesystem::exists(dir / "TALVEX.HLP", ec)) return dir;
  }
  return TALVEX_INSTALL_DIR;
}

std::filesystem::path help_file_path(const std::filesystem::path& install_dir) {
  const std::filesystem::path name = "TALVEX.HLP";
  std::error_code ec;
  if (std::filesystem::exists(name, ec) || install_dir.empty()) return name;
  return install_dir / name;
}

}  // namespace talvex
