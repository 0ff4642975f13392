// The server store's tests: a station's files made on a fresh database of the test cluster.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "data/program.h"
#include "runtime/pgstore/server.h"

namespace talvex::pgstore {

// Puts the station's shared files on the server conninfo names and creates every file.
inline void create_on_server(data::DataFiles& files, const std::string& conninfo) {
  use_server(files.FILES, conninfo);
  for (files::RecordFile* f : files.files_in_opening_order()) {
    f->create();
    ASSERT_EQ(f->error_code(), 0) << f->definition().name << ": " << f->error_text();
  }
}

}  // namespace talvex::pgstore
