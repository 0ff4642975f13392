// The dummy rig's rigctld: a free port found by binding port 0, the daemon started on it with
// its output to /dev/null, and its readiness found by connecting, never by a fixed sleep.
#include "tests/support/rigctld.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace talvex::testing {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Binding port 0 makes the kernel choose a free port, and getsockname reads the choice back into
// a. The socket is closed again before the return, so that rigctld can bind the port itself.
int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("no free port on 127.0.0.1");
  int port = ntohs(a.sin_port);
  close(fd);
  return port;
}

bool accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(port);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

}  // namespace

bool Rigctld::installed() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // The bound includes dirs.size(), so an empty PATH still gets one pass. With "/usr/bin:/bin" (13
  // characters) start goes 0, 9, 14, and 14 ends the loop.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (access((dirs.substr(start, end - start) + "/rigctld").c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

Rigctld::Rigctld() : port_(free_port()) { start(); }

Rigctld::~Rigctld() { kill(); }

// Overwrites pid_ without looking at it, so a daemon started earlier must have been ended with
// kill() first.
void Rigctld::start() {
  std::string port = std::to_string(port_);
  pid_ = fork();
  if (pid_ == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("rigctld", "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", port.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails. _exit leaves the child without running the exit handlers or
    // flushing the stdio buffers it copied from the test.
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("rigctld could not be started");
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!accepts(port_)) {
    int status = 0;
    // WNOHANG gives 0 while the child still runs. Its pid means it has ended and is reaped, a
    // failed exec (127) included; pid_ is then cleared so that kill() cannot signal a number the
    // system may reuse.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("rigctld ended at start on port " + port);
    }
    if (std::chrono::steady_clock::now() > until) throw std::runtime_error("rigctld does not listen on " + port);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Rigctld::kill() {
  // Makes a second call, such as the destructor's after a test's own kill(), do nothing. It also
  // keeps -1 from ::kill, where it would mean every process the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace talvex::testing
