// Runs the built talvex program in a station directory with arguments (no shell), its standard
// input from given bytes and its output collected in files beside the station.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/golden.h"

namespace talvex::exchange::testing {

struct CommandRun {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string out, err;
};

class TalvexCommand {
 public:
  explicit TalvexCommand(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // The address space (RLIMIT_AS) of each program started from now on; 0 for no limit.
  void limit_address_space(rlim_t bytes) { address_space_ = bytes; }

  // Starts talvex with args; returns its process id. stderr_fd, stdin_fd: its standard error and
  // input, when not the files.
  pid_t start(const std::vector<std::string>& args, const std::string& input = "", int stderr_fd = -1,
              int stdin_fd = -1) {
    std::ofstream(path("stdin"), std::ios::binary) << input;
    std::vector<std::string> argv = {TALVEX_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      rlimit limit{address_space_, address_space_};
      if (address_space_ > 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
      if (stdin_fd >= 0) dup2(stdin_fd, STDIN_FILENO);
      else redirect(path("stdin"), O_RDONLY, STDIN_FILENO);
      redirect(path("stdout"), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
      if (stderr_fd >= 0) dup2(stderr_fd, STDERR_FILENO);
      else redirect(path("stderr"), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
      std::vector<char*> c_args;
      for (std::string& a : argv) c_args.push_back(a.data());
      c_args.push_back(nullptr);
      execv(c_args[0], c_args.data());
      _exit(127);
    }
    return pid;
  }
  // Waits for the process started and collects what it wrote.
  CommandRun finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, talvex::testing::read_bytes(path("stdout")),
            talvex::testing::read_bytes(path("stderr"))};
  }
  CommandRun run(const std::vector<std::string>& args, const std::string& input = "") {
    return finish(start(args, input));
  }

 private:
  // The files of the run lie beside the station directory, not in it.
  std::string path(const char* what) const { return dir_.string() + "." + what; }
  static void redirect(const std::string& file, int flags, int fd) {
    int f = open(file.c_str(), flags, 0644);
    dup2(f, fd);
    close(f);
  }

  std::filesystem::path dir_;
  rlim_t address_space_ = 0;
};

}  // namespace talvex::exchange::testing
