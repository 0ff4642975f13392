// The scripted backend for tests: the operator's keys and the checks of what the screen shows, as
// a queue of steps, over a virtual clock.
//
// The program asks for a key: checks at the head of the queue run against the screen as last
// presented, then the next key is delivered at once. A wait step lets virtual time pass with no
// key; polling without a key (timeout 0) advances the clock by one hundredth, so timed waits and
// pauses run instantly and the same every time. When the queue is empty and the program waits
// for a key, the script has run out: ScriptFailure is thrown, carrying the screen.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/backend.h"

namespace talvex::console {

// A failed check or an exhausted script: what went wrong, then the screen as 25 lines.
class ScriptFailure : public std::runtime_error {
 public:
  ScriptFailure(const std::string& what, const ScreenImage& screen);
};

struct Tone {
  int hz;
  int hundredths;
  bool operator==(const Tone&) const = default;
};

class ScriptBackend : public Backend {
 public:
  ScriptBackend();  // 2024/06/01 12:00:00

  // Start time and date of the virtual clock.
  ScriptBackend& at(int hours, int minutes, int seconds = 0);
  ScriptBackend& on(int year, int month, int day);
  // A terminal that sends Ctrl-Enter and Ctrl-Esc as Enter and Esc (the default tells them apart).
  ScriptBackend& without_ctrl_keys() {
    tells_ctrl_keys_ = false;
    return *this;
  }

  // --- Steps, in the order the program is to meet them.
  ScriptBackend& key(int code);
  ScriptBackend& keys(std::initializer_list<int> codes);
  // Each character of a UTF-8 text as its key code (keys::char_key).
  ScriptBackend& type(std::string_view text);
  // The operator does nothing for hundredths of virtual time.
  ScriptBackend& wait(int hundredths);
  ScriptBackend& expect_text(int row, int col, std::string_view text);
  ScriptBackend& expect_attr(int row, int col, uint8_t attr, int length = 1);
  ScriptBackend& expect_cursor(int row, int col);
  ScriptBackend& expect_cursor_hidden();
  // Any check: returns true when it holds; what names it in the failure.
  ScriptBackend& check(std::string what, std::function<bool(const ScreenImage&)> holds);
  // The operator waits, giving no key, until the screen shows what holds: for what another thread
  // brings (the rig). Virtual time passes with each poll; real time is given for it, and the
  // script fails after seconds of real time.
  ScriptBackend& until(std::string what, std::function<bool(const ScreenImage&)> holds, int seconds = 10);
  ScriptBackend& until_text(int row, int col, std::string_view text, int seconds = 10);

  // Whether every step has been used; the steps left, described.
  bool done() const { return steps_.empty(); }
  std::string remaining() const;

  const ScreenImage& screen() const { return screen_; }
  const std::vector<Tone>& tones() const { return tones_; }
  void clear_tones() { tones_.clear(); }
  // How many times the program has waited for or polled a key.
  int polls() const { return polls_; }

  // Backend
  void present(const ScreenImage& image) override { screen_ = image; }
  int read_key(int timeout_hundredths) override;
  int32_t clock() override;
  int32_t today() override;
  void tone(int hz, int hundredths) override;
  // Recorded among the tones, but takes no time: the program does not wait for a beep.
  void beep(int hz, int hundredths) override { tones_.push_back({hz, hundredths}); }
  bool tells_ctrl_keys() const override { return tells_ctrl_keys_; }
  // Recorded, not watched: the script's waits come back without a key at each poll, so that the
  // wake procedure runs then.
  void wake_on(int fd) override { wakes_.push_back(fd); }
  // The descriptors the console has asked to be woken by, in order (-1: none).
  const std::vector<int>& wakes() const { return wakes_; }

 private:
  struct Step {
    enum class Kind { Key, Wait, Check, Until } kind;
    int value = 0;  // key code or hundredths to wait
    std::string what;
    std::function<bool(const ScreenImage&)> holds;
  };
  void advance(int64_t hundredths);
  // Whether an Until step at the head still waits: 0 then, after a pause of real time.
  bool waiting_until(int timeout_hundredths);
  std::optional<std::chrono::steady_clock::time_point> until_deadline_;
  void run_checks();

  std::deque<Step> steps_;
  ScreenImage screen_;
  std::vector<Tone> tones_;
  std::vector<int> wakes_;
  int64_t start_ = 0;    // hundredths since midnight of the start day
  int64_t elapsed_ = 0;  // virtual hundredths since the start
  int64_t idle_ = 0;     // virtual hundredths polled in a row with an empty script
  int32_t start_day_ = 0;
  int polls_ = 0;
  bool tells_ctrl_keys_ = true;
};

}  // namespace talvex::console
