// The terminal backend on a pseudo-terminal of the test's own: what it does with keys while the
// terminal is too small to show the screen, and with a resize that comes while keys are queued.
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

// Keys read at once and queued must not hold off a resize that comes meanwhile: the screen is
// drawn anew at the new size before the next queued key is handed out to act on it.
TEST(TerminalBackend, ResizeWhileKeysAreQueuedIsDrawnBeforeTheNextKey) {
  Pty pty;
  pty.resize(25, 80);
  TerminalBackend backend(pty.slave(), pty.slave());
  ScreenImage image;
  image.at(1, 1).ch = 'X';
  backend.present(image);
  pty.type("abc");
  EXPECT_EQ(backend.read_key(100), 'a');
  pty.output();

  pty.resize(27, 82);
  kill(getpid(), SIGWINCH);
  EXPECT_EQ(backend.read_key(0), 'b');
  std::string drawn = pty.output();
  EXPECT_NE(drawn.find("\x1b[2J"), std::string::npos) << "not drawn anew";
  EXPECT_NE(drawn.find("\x1b[2;2H"), std::string::npos) << "not centred in the new size";
  EXPECT_EQ(backend.read_key(0), 'c');
}

}  // namespace
}  // namespace talvex::console
