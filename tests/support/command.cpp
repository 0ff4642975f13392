/*
 * Forks a child whose output and errors go into two pipes, drains both until each reaches end of
 * file, and only then reaps the child for its status.
 */
#include "tests/support/command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace talvex::testing {

CommandResult run_command(const std::vector<std::string>& argv) {
  int out_fds[2], err_fds[2];
  if (pipe(out_fds) != 0) throw std::runtime_error("pipe failed");
  if (pipe(err_fds) != 0) {
    close(out_fds[0]);
    close(out_fds[1]);
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execvp finds the end of the arguments by this null pointer.
  args.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out_fds[1], STDOUT_FILENO);
    dup2(err_fds[1], STDERR_FILENO);
    for (int fd : {null, out_fds[0], out_fds[1], err_fds[0], err_fds[1]}) close(fd);
    unsetenv("TMUX");  // a test run inside tmux must not talk to that server
    execvp(args[0], args.data());
    // Reached only when execvp fails, so the caller sees status 127; _exit skips the exit handlers
    // and stdio buffers copied from the parent.
    _exit(127);
  }
  // While the parent held a write end, read would never report end of file and the loop below
  // would not finish.
  close(out_fds[1]);
  close(err_fds[1]);
  if (pid < 0) {
    close(out_fds[0]);
    close(err_fds[0]);
    throw std::runtime_error("fork failed");
  }
  // Both pipes are read as they fill, so that a program writing much to one never blocks.
  CommandResult result{-1, {}, {}};
  pollfd fds[2] = {{out_fds[0], POLLIN, 0}, {err_fds[0], POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  for (int open_pipes = 2; open_pipes > 0;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      for (pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up without POLLIN also gets through, so that read can report the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores a negative descriptor, leaving the other pipe to be read alone.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace talvex::testing
