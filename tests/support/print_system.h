// A print system of the test's own: PATH set for the life of an object, a stand-in for lp put
// first on PATH that records its arguments and its input, or no print system at all; and the
// error code a print sets, taken in a child process.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/os_fixtures.h"
#include "tests/support/temp_station.h"

namespace talvex::testing {

// PATH set for the life of the object, put back after.
class PathOverride {
 public:
  explicit PathOverride(const std::string& path) {
    if (const char* old = ::getenv("PATH")) old_ = old;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathOverride() { ::setenv("PATH", old_.c_str(), 1); }
  PathOverride(const PathOverride&) = delete;
  PathOverride& operator=(const PathOverride&) = delete;

 private:
  std::string old_;
};

// An lp of the test's own: each run appends its arguments as one line to "args" and its input to
// "input" in its directory, then exits with exit_status. With reads false it exits at once,
// reading nothing, as a queue that refuses a job does.
class StandInLp {
 public:
  explicit StandInLp(int exit_status = 0, bool reads = true)
      : path_(dir_.root().string() + ":" + (::getenv("PATH") ? ::getenv("PATH") : "")) {
    std::filesystem::path lp = dir_.root() / "lp";
    // The arguments are written once the input has ended, so that a job still open has none.
    std::ofstream(lp) << "#!/bin/sh\n" << (reads ? "cat >> '" + (dir_.root() / "input").string() + "'\n" : "")
                      << "echo \"$@\" >> '" << (dir_.root() / "args").string() << "'\n"
                      << "exit " << exit_status << "\n";
    ::chmod(lp.c_str(), 0755);
  }
  std::string args() const { return read_bytes((dir_.root() / "args").string()); }
  std::string input() const { return read_bytes((dir_.root() / "input").string()); }

 private:
  TempStation dir_;
  PathOverride path_;
};

// No print system: PATH holds only an empty directory.
class NoPrintSystem {
 public:
  NoPrintSystem() : path_(dir_.root().string()) {}

 private:
  TempStation dir_;
  PathOverride path_;
};

// The error code that print(error) sets, run in a child process so that a print that hangs fails
// the test instead of hanging it: -1 when it did not return, 255 when the printout failed.
template <typename Print>
int open_error_in_child(const Print& print) {
  return status_in_child([&] {
    int error = 0;
    return print(error) ? 255 : error;
  });
}

}  // namespace talvex::testing
