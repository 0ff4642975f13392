// The talvex program. Until the start-up screen exists it opens the eight data files in ./DBDATA
// in their order, creating those that are missing and rebuilding damaged keys, and says what it did.
#include <cstdio>

#include "data/program.h"

using namespace talvex;

int main() {
  data::DataFiles files;
  for (files::RecordFile* f : files.files_in_opening_order()) {
    f->open();
    const char* done = "opened";
    if (f->error_code() == files::NO_DATA_FILE) f->create(), done = "created";
    else if (f->error_code() == files::KEYS_MUST_BE_REBUILT) f->rebuild_keys(), done = "keys rebuilt";
    if (f->error_code() != 0) {
      std::printf("%s: %s\n", f->path().c_str(), f->error_text().c_str());
      return 1;
    }
    std::printf("%s: %s\n", f->path().c_str(), done);
  }
  return 0;
}
