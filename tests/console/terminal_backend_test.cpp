// The terminal backend on a pseudo-terminal of the test's own: what it does with keys while the
// terminal is too small to show the screen.
#include <signal.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "runtime/console/terminal_backend.h"
#include "tests/console/pty.h"

namespace talvex::console {
namespace {

using testing::Pty;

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
