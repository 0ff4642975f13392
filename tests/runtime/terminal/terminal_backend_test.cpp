// The terminal backend on a pseudo-terminal of the test's own: what it does with keys while the
// terminal is too small to show the screen, and with a resize that comes while keys are queued.
#include <signal.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/terminal/terminal_backend.h"
#include "tests/support/env_setting.h"
#include "tests/support/pty.h"

namespace talvex::terminal {
namespace {

using testing::Pty;

constexpr int kLongWait = 2000;  // hundredths: a wait the tests never run out

TEST(TerminalBackend, KeysTypedWhileTheScreenCannotBeShownAreDroppedWithTheBell) {
  Pty pty;
  pty.resize(20, 60);
  TerminalBackend backend(pty.slave(), pty.slave());
  backend.present(console::ScreenImage{});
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
  console::ScreenImage image;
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

// A wake descriptor ends the wait for a key as soon as it is readable, long before the timeout;
// keys come while it is watched, and once the wake is taken back the descriptor holds no wait short.
TEST(TerminalBackend, AWakeDescriptorEndsTheWaitKeysFirst) {
  Pty pty;
  pty.resize(25, 80);
  TerminalBackend backend(pty.slave(), pty.slave());
  backend.present(console::ScreenImage{});
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  backend.wake_on(pipe_fds[0]);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(write(pipe_fds[1], "x", 1), 1);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(backend.read_key(kLongWait), 0);
  writer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kLongWait / 200)) << "woken";
  char taken;
  ASSERT_EQ(read(pipe_fds[0], &taken, 1), 1);
  pty.type("a");
  EXPECT_EQ(backend.read_key(kLongWait), 'a') << "a key while the descriptor is watched";
  backend.wake_on(-1);
  pty.type("b");
  EXPECT_EQ(backend.read_key(kLongWait), 'b');
  close(pipe_fds[0]);
  close(pipe_fds[1]);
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
      console::ScreenImage image;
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

// A terminal at the pty's master that answers each round of start-up queries, as it sees the
// round's closing device attributes request, with the next of its answers; from a thread of its
// own while the backend is built.
class AnsweringTerminal {
 public:
  AnsweringTerminal(Pty& pty, std::vector<std::string> rounds)
      : pty_(pty), rounds_(std::move(rounds)), thread_([this] { run(); }) {}
  ~AnsweringTerminal() { stop(); }
  // Stops answering; everything written to the terminal so far, and from now on with output().
  std::string stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_ + pty_.output();
  }

 private:
  void run() {
    size_t answered = 0;
    while (!done_) {
      pollfd fd{pty_.master(), POLLIN, 0};
      if (poll(&fd, 1, 10) <= 0) continue;
      seen_ += pty_.output();
      size_t fences = 0;
      for (size_t at = seen_.find("\x1b[c"); at != std::string::npos; at = seen_.find("\x1b[c", at + 1)) ++fences;
      for (; answered < fences && answered < rounds_.size(); ++answered) pty_.type(rounds_[answered]);
    }
  }

  Pty& pty_;
  std::vector<std::string> rounds_;
  std::string seen_;
  std::atomic<bool> done_ = false;
  std::thread thread_;
};

// xterm 379 as Debian runs it: TERM=xterm, no COLORTERM, a 16-colour palette of its own that it
// tells when asked.
std::string xterm_palette(const char* end) {
  const char* values[16] = {"0000/0000/0000", "cdcd/0000/0000", "0000/cdcd/0000", "cdcd/cdcd/0000",
                            "0000/0000/eeee", "cdcd/0000/cdcd", "0000/cdcd/cdcd", "e5e5/e5e5/e5e5",
                            "7f7f/7f7f/7f7f", "ffff/0000/0000", "0000/ffff/0000", "ffff/ffff/0000",
                            "5c5c/5c5c/ffff", "ffff/0000/ffff", "0000/ffff/ffff", "ffff/ffff/ffff"};
  std::string answers;
  for (int n = 0; n < 16; ++n) answers += "\x1b]4;" + std::to_string(n) + ";rgb:" + values[n] + end;
  return answers;
}

// xterm takes RGB, and so gets the PC's colours, whatever TERM says. Where 16 colours are sent,
// a terminal that tells its palette gets the PC's colours set into it, and its own back at exit;
// one that does not keeps its own.
TEST(TerminalBackend, ColoursInXtermAndThePaletteOfSixteen) {
  const std::string da = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const std::string version = "\x1bP>|XTerm(379)\x1b\\";
  struct Case {
    const char* what;
    const char* forced;  // TALVEX_COLORS
    std::string first_round;
    const char* frame_colours;  // the first frame's colour code
    bool palette_set;
  };
  const Case cases[] = {
      {"xterm", nullptr, version + xterm_palette("\x1b\\") + da, "\x1b[38;2;170;170;170;48;2;0;0;0m", false},
      {"xterm, 16 forced", "16", version + xterm_palette("\x1b\\") + da, "\x1b[37;40m", true},
      {"xterm, 16 forced, BEL", "16", version + xterm_palette("\a") + da, "\x1b[37;40m", true},
      {"a terminal without a palette answer", "16", da, "\x1b[37;40m", false},
  };
  using talvex::testing::EnvSetting;
  EnvSetting term("TERM", "xterm"), colorterm("COLORTERM", nullptr), tmux("TMUX", nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvSetting forced("TALVEX_COLORS", c.forced);
    Pty pty;
    pty.resize(25, 80);
    AnsweringTerminal terminal(pty, {c.first_round, "\x1b[>4;0m" + da});
    std::string start, given_back;
    {
      TerminalBackend backend(pty.slave(), pty.slave());
      start = terminal.stop();
      backend.present(console::ScreenImage{});
      start += pty.output();
    }
    given_back = pty.output();
    EXPECT_NE(start.find(c.frame_colours), std::string::npos) << start;
    // xterm's cyan (ANSI 6) becomes the PC's; its grey (7) goes back to what it was.
    EXPECT_EQ(start.find("\x1b]4;6;rgb:00/aa/aa\x1b\\") != std::string::npos, c.palette_set) << start;
    EXPECT_EQ(given_back.find("\x1b]4;7;rgb:e5e5/e5e5/e5e5\x1b\\") != std::string::npos, c.palette_set);
    if (c.palette_set) {
      EXPECT_LT(given_back.find("\x1b]4;"), given_back.find("\x1b[?1049l"));
    }
  }
}

}  // namespace
}  // namespace talvex::terminal
