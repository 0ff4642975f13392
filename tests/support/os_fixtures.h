// What the tests of outputs need from the system: a child process waited on with a limit, so
// that a call that hangs fails the test instead of hanging it; a fifo's reader; a tmpfs of its
// own (small, or read-only), which needs root.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/golden.h"

namespace talvex::testing {

// A limit far beyond what the work takes; reaching it means the call hangs.
inline constexpr std::chrono::seconds kHangLimit{30};

// Waits until the child pid has ended, at most limit; kills it when it has not. The child is
// left for waitpid, whose status tells how it ended. False when it had to be killed.
inline bool ends_within(pid_t pid, std::chrono::milliseconds limit = kHangLimit) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // glibc 2.36 declares it without C linkage
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  int ready;
  while ((ready = ::poll(&p, 1, static_cast<int>(limit.count()))) < 0 && errno == EINTR) {
  }
  ::close(fd);
  if (ready == 1) return true;
  ::kill(pid, SIGKILL);
  return false;
}

// Runs body in a child process; its return value is the child's exit status (0..255), -1 when
// the child did not end by itself within the limit.
inline int status_in_child(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  bool ended = ends_within(pid);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A reader of the fifo fifo, there from construction: the read end is opened at once (without
// waiting for a writer), then a child copies what it reads into a file until the writer that
// comes closes it. Until a writer has come, poll reports nothing, so the child waits for it.
class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& fifo) : copy_(fifo.string() + ".read") {
    int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    pid_ = ::fork();
    if (pid_ == 0) {
      std::string got;
      char buf[1 << 16];
      for (pollfd p{fd, POLLIN, 0}; ::poll(&p, 1, -1) >= 0 || errno == EINTR;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;
      }
      std::ofstream(copy_, std::ios::binary) << got;
      ::_exit(0);
    }
    ::close(fd);
  }
  ~FifoReader() { bytes(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  // What the reader read, once the writer has closed the fifo.
  std::string bytes() {
    if (pid_ > 0) {
      ends_within(pid_);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    std::string read = read_bytes(copy_.string());
    std::error_code ec;
    std::filesystem::remove(copy_, ec);
    return read;
  }

 private:
  std::filesystem::path copy_;
  pid_t pid_ = -1;
};

// A tmpfs mounted on dir (created) for the life of the object, with the mount options given
// ("size=64k", "ro"). mounted() is false where that is not allowed (not root).
class Tmpfs {
 public:
  Tmpfs(const std::filesystem::path& dir, const std::string& options) : dir_(dir) {
    std::filesystem::create_directories(dir);
    unsigned long flags = options == "ro" ? MS_RDONLY : 0;
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", flags, flags ? nullptr : options.c_str()) == 0;
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace talvex::testing
