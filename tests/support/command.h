// Runs a program by fork and exec with an argument vector (no shell) and collects what it wrote.
#pragma once
#include <string>
#include <vector>

namespace talvex::testing {

struct CommandResult {
  int status;  // the exit status; -1 when the program did not exit by itself
  std::string out, err;
};

// Runs argv[0] (searched on PATH) with argv, its standard input from /dev/null, and waits for it.
// Throws std::runtime_error when it cannot be started.
CommandResult run_command(const std::vector<std::string>& argv);

}  // namespace talvex::testing
