// The console on a real terminal. Construction takes the terminal over: raw mode (every key,
// Ctrl-C included, reaches the program), the alternate screen, the keypad's application mode, and
// after asking the terminal what it supports (terminal_probe.h), the key protocol it answers to
// (kitty keyboard flags or xterm modifyOtherKeys) and its colours. The destructor gives it back as it
// was; so does a SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGABRT, which then ends the program, a crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL), which then goes on as it would have, and exit(). A stop
// (SIGTSTP, SIGTTIN, SIGTTOU) gives it back before the process stops and SIGCONT takes it again;
// the screen is then drawn in full, as after a resize (SIGWINCH).
#pragma once
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/console/backend.h"
#include "runtime/terminal/key_decoder.h"
#include "runtime/terminal/sound.h"
#include "runtime/terminal/terminal_output.h"
#include "runtime/terminal/terminal_probe.h"

namespace talvex::terminal {

class TerminalBackend final : public console::Backend {
 public:
  // Takes over the terminal on in_fd (keys) and out_fd (screen); throws std::runtime_error when
  // in_fd is no terminal or another TerminalBackend holds one.
  explicit TerminalBackend(int in_fd = 0, int out_fd = 1);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void present(const console::ScreenImage& image) override;
  int read_key(int timeout_hundredths) override;
  int32_t clock() override;
  int32_t today() override;
  void tone(int hz, int hundredths) override;
  void beep(int hz, int hundredths) override;
  void nap() override;
  // Sleeps in the input wait until a key comes or the time is over.
  int key_within(int hundredths) override { return read_key(hundredths); }
  bool tells_ctrl_keys() const override { return tells_ctrl_keys_; }
  // The input wait polls fd beside the terminal; read_key gives 0 once it is readable.
  void wake_on(int fd) override {
    wake_fd_ = fd;
    woken_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Asks the terminal what it supports and switches on what it answers to; returns the bytes
  // typed meanwhile, for the key decoder.
  std::string negotiate();
  void ask(AnswerReader& reader, std::string_view queries);

  // Waits at most until for input and decodes it; handles a resize that comes meanwhile.
  void wait_input(Clock::time_point until);
  // ppoll for input until then with SIGWINCH and SIGCONT let through; whether the terminal has
  // input (1), or not (0: time up, a wake, woken_ set; -1 a signal).
  int wait_ready(Clock::time_point until);
  // Lets a pending resize in without waiting, so that queued keys do not hold it off.
  void let_signals_in();
  // Draws the screen in full after a resize or after the terminal was taken again; whether it did.
  bool catch_up();
  // Reads the terminal's size and draws the last image in full.
  void apply_resize();
  // Sends the last image, unless the terminal is given back.
  void draw();
  // Queues decoded keys, or drops them while the screen cannot be shown.
  void take(const std::vector<int>& decoded);
  void write_all(std::string_view bytes);

  int in_;
  int out_;
  TerminalOutput output_;
  KeyDecoder decoder_;
  std::deque<int> keys_;
  std::optional<console::ScreenImage> shown_;  // the last image presented, drawn again after a resize
  Clock::time_point esc_deadline_;    // when a held unfinished sequence is taken as it stands
  std::string buffer_;
  Sound sound_;
  bool tells_ctrl_keys_ = false;
  int wake_fd_ = -1;
  bool woken_ = false;  // the wake descriptor was readable in the last wait
};

}  // namespace talvex::terminal
