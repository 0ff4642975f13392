// What the printing tests share: a station with its files open, the bytes a device text left in
// the station directory, and the print system of the test's own (tests/support/print_system.h).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/reference/fixture.h"
#include "tests/support/golden.h"
#include "tests/support/os_fixtures.h"
#include "tests/support/print_system.h"
#include "tests/support/temp_station.h"

namespace talvex::testing {

// A station with every file open (and the reference files' seeding).
class PrintingTest : public ReferenceTest {
 protected:
  void TearDown() override { close_files(); }
  // The bytes in a file of the station directory ("" when there is none).
  std::string printed(const std::string& name) const { return read_bytes((station.root() / name).string()); }
  bool exists(const std::string& name) const { return std::filesystem::exists(station.root() / name); }
  void put_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(station.root() / name, std::ios::binary) << bytes;
  }
};

}  // namespace talvex::testing
