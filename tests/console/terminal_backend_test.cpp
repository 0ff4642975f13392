// The terminal backend on a pseudo-terminal of the test's own: what it does with keys while the
// terminal is too small to show the screen, and with a resize that comes while keys are queued.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "runtime/console/terminal_backend.h"
#include "tests/console/pty.h"
#include "tests/support/env_setting.h"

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

// Without a UTF-8 locale the terminal decodes no UTF-8: the frame goes out in the line-drawing
// set and every other character in ASCII, and the set is back to ASCII when it is given back.
TEST(TerminalBackend, WithoutAUtf8LocaleOnlyAsciiGoesOut) {
  struct Case {
    const char* lc_all;
    bool utf8;
  };
  for (const Case& c : {Case{"C", false}, Case{"C.UTF-8", true}}) {
    SCOPED_TRACE(c.lc_all);
    talvex::testing::EnvSetting locale("LC_ALL", c.lc_all);
    Pty pty;
    pty.resize(25, 80);
    std::string out;
    {
      TerminalBackend backend(pty.slave(), pty.slave());
      ScreenImage image;
      const std::u32string row = U"╔═╗é";
      for (size_t i = 0; i < row.size(); ++i) image.at(1, 1 + static_cast<int>(i)).ch = row[i];
      backend.present(image);
      out = pty.output();
    }
    std::string given_back = pty.output();
    bool ascii = std::all_of(out.begin(), out.end(), [](char b) { return static_cast<uint8_t>(b) < 0x80; });
    EXPECT_EQ(ascii, !c.utf8);
    if (c.utf8) {
      EXPECT_NE(out.find("╔═╗é"), std::string::npos);
    } else {
      EXPECT_NE(out.find("\x1b(0lqk\x1b(Be"), std::string::npos);
      EXPECT_NE(given_back.find("\x1b(B"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace talvex::console
