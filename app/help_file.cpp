// Where the program's own files are found. The help file: beside the station (the current
// directory) first, so that an operator's own copy wins, else where the program was installed:
// the data directory below the prefix an installed program's bin/ lies in, or, for a program
// run from its build tree, the source tree. The PDF helper: below the prefix of an installed
// program, else beside the program itself (its build tree); never on PATH.
#include <system_error>

#include "app/shell.h"

namespace talvex {

namespace {

// The running program's file, its links followed; empty when the system does not tell.
std::filesystem::path program_file() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

}  // namespace

std::filesystem::path installed_data_dir() {
  std::error_code ec;
  if (std::filesystem::path exe = program_file(); !exe.empty()) {
    std::filesystem::path dir = exe.parent_path().parent_path() / TALVEX_DATA_SUBDIR;
    if (std::filesystem::exists(dir / "TALVEX.HLP", ec)) return dir;
  }
  return TALVEX_INSTALL_DIR;
}

std::filesystem::path installed_pdf_helper() {
  constexpr const char* kHelper = "talvex-pdf";
  std::filesystem::path exe = program_file();
  if (exe.empty()) return {};
  std::error_code ec;
  std::filesystem::path installed = exe.parent_path().parent_path() / TALVEX_HELPER_SUBDIR / kHelper;
  if (std::filesystem::exists(installed, ec)) return installed;
  return exe.parent_path() / kHelper;
}

std::filesystem::path help_file_path(const std::filesystem::path& install_dir) {
  const std::filesystem::path name = "TALVEX.HLP";
  std::error_code ec;
  if (std::filesystem::exists(name, ec) || install_dir.empty()) return name;
  return install_dir / name;
}

}  // namespace talvex
