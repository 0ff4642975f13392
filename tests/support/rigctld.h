// A rigctld of Hamlib's dummy rig on a free loopback port, for the rig's network path: started,
// killed and started again on the same port, as a rigctld that goes away and comes back.
#pragma once
#include <sys/types.h>

#include <string>

namespace talvex::testing {

class Rigctld {
 public:
  // Whether rigctld is on PATH; the tests that need it skip without it.
  static bool installed();
  // Starts one on a free port of 127.0.0.1 and waits until it takes connections.
  Rigctld();
  ~Rigctld();
  Rigctld(const Rigctld&) = delete;
  Rigctld& operator=(const Rigctld&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // kill -9, and waits until it is gone; start() brings it back on the same port.
  void kill();
  void start();
  bool running() const { return pid_ > 0; }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace talvex::testing
