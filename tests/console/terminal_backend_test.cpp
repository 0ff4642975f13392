// The terminal backend on a pseudo-terminal of the test's own: what it does with keys while the
// terminal is too small to show the screen.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "runtime/console/terminal_backend.h"

namespace talvex::console {
namespace {

// Both ends of a pseudo-terminal; the test types at the master, the backend owns the slave.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) throw std::runtime_error("no pty slave");
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }
  void resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(slave_, TIOCSWINSZ, &size);
  }
  void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Everything the backend wrote so far (read so that its writes never block).
  std::string output() {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(TerminalBackend, KeysTypedWhileTheScreenCannotBeShownAreDroppedWithTheBell) {
  Pty pty;
  pty.resize(20, 60);
  TerminalBackend backend(pty.slave(), pty.slave());
  backend.present(ScreenImage{});
  ASSERT_NE(pty.output().find("TALVEX needs a terminal of 80 x 25"), std::string::npos);

  pty.type("xq");
  EXPECT_EQ(backend.read_key(30), 0);
  EXPECT_NE(pty.output().find('\a'), std::string::npos);

  pty.resize(25, 80);
  kill(getpid(), SIGWINCH);
  pty.type("b");
  EXPECT_EQ(backend.read_key(100), 'b');
  EXPECT_EQ(backend.read_key(0), 0);
}

}  // namespace
}  // namespace talvex::console
