// A pseudo-terminal whose master a thread drains and counts, so that a terminal backend on its
// slave writes as it would to a terminal that keeps up.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace talvex::bench {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) std::abort();
    reader_ = std::thread([this] { drain(); });
  }
  ~Pty() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }
  int64_t bytes() const { return bytes_; }

 private:
  void drain() {
    char buf[65536];
    while (!stop_) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 20) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) bytes_ += n;
    }
  }
  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> bytes_{0};
  std::thread reader_;
};

}  // namespace talvex::bench
