// The program context.
#include "data/program.h"

namespace talvex::data {

Mem::Mem() : VERSION(PROGRAM_VERSION) {}

// FILES must be declared before the files, since members are built in declaration order and each
// file's constructor takes the session.
DataFiles::DataFiles(std::filesystem::path root)
    : FILES(std::move(root)),
      VER(FILES),
      SYS(FILES),
      LOG(FILES),
      COU(FILES),
      IOT(FILES),
      FRQ(FILES),
      EQU(FILES),
      MYC(FILES) {}

// The pointers are into this object and last only as long as it.
std::array<files::RecordFile*, 8> DataFiles::files_in_opening_order() {
  return {&VER, &SYS, &LOG, &COU, &IOT, &FRQ, &EQU, &MYC};
}

Program::Program(console::Console& con, std::filesystem::path root) : DataFiles(std::move(root)), con(con) {}

}  // namespace talvex::data
