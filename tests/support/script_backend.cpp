// The scripted backend: steps consumed as the program asks for keys, over a virtual clock.
#include "tests/support/script_backend.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "runtime/console/keys.h"
#include "runtime/text/datetime.h"
#include "runtime/text/unicode.h"
#include "tests/support/screen_dump.h"

namespace talvex::console {

namespace {

constexpr int64_t kDay = text::kLastTime;  // hundredths in a day
// Polling with nothing left to deliver for this long means the program is stuck in a loop.
constexpr int64_t kStuck = 100 * 60 * 60;

std::string describe_key(int code) {
  if (code >= 32 && code <= 126) return "'" + std::string(1, static_cast<char>(code)) + "'";
  return "key " + std::to_string(code);
}

}  // namespace

ScriptFailure::ScriptFailure(const std::string& what, const ScreenImage& screen)
    : std::runtime_error(what + "\n" + dump_screen(screen)) {}

ScriptBackend::ScriptBackend() : start_(12 * text::kTimePerHour), start_day_(text::day_number({2024, 6, 1})) {}

// Takes off what clock() adds, the 1 and the time already elapsed, so that the clock reads the
// given time at this moment even when some virtual time has passed.
ScriptBackend& ScriptBackend::at(int hours, int minutes, int seconds) {
  start_ = text::time_value(hours, minutes, seconds) - 1 - elapsed_;
  return *this;
}

// Sets the day the clock started on; today() adds the midnights passed since.
ScriptBackend& ScriptBackend::on(int year, int month, int day) {
  start_day_ = text::day_number({year, month, day});
  return *this;
}

ScriptBackend& ScriptBackend::key(int code) {
  steps_.push_back({Step::Kind::Key, code, describe_key(code), nullptr});
  return *this;
}

ScriptBackend& ScriptBackend::keys(std::initializer_list<int> codes) {
  for (int c : codes) key(c);
  return *this;
}

ScriptBackend& ScriptBackend::type(std::string_view text) {
  for (char32_t u : text::to_utf32(text)) {
    int code = keys::char_key(u);
    key(code ? code : static_cast<int>(u));  // a control goes as its own code, as a keystroke has it
  }
  return *this;
}

ScriptBackend& ScriptBackend::wait(int hundredths) {
  steps_.push_back({Step::Kind::Wait, hundredths, "wait " + std::to_string(hundredths), nullptr});
  return *this;
}

ScriptBackend& ScriptBackend::check(std::string what, std::function<bool(const ScreenImage&)> holds) {
  steps_.push_back({Step::Kind::Check, 0, std::move(what), std::move(holds)});
  return *this;
}

ScriptBackend& ScriptBackend::until(std::string what, std::function<bool(const ScreenImage&)> holds, int seconds) {
  steps_.push_back({Step::Kind::Until, seconds, "until " + std::move(what), std::move(holds)});
  return *this;
}

// Lets expect_text queue its check as the last step, then turns that step into an Until in place,
// so both compare text the same way. For an Until, value holds seconds of real time.
ScriptBackend& ScriptBackend::until_text(int row, int col, std::string_view want, int seconds) {
  ScriptBackend& self = expect_text(row, col, want);
  steps_.back().kind = Step::Kind::Until;
  steps_.back().value = seconds;
  steps_.back().what = "until " + steps_.back().what;
  return self;
}

// Returns true when read_key must come back without a key. An Until that holds is removed and the
// loop goes round again, so the checks and further Untils behind it are judged on the same screen
// before a key is delivered.
bool ScriptBackend::waiting_until(int timeout_hundredths) {
  for (;;) {
    run_checks();
    if (steps_.empty() || steps_.front().kind != Step::Kind::Until) return false;
    Step& step = steps_.front();
    auto now = std::chrono::steady_clock::now();
    // The deadline starts at the first poll that meets the step, not when the script is built, and
    // is cleared once the step holds so that the next Until gets its own.
    if (!until_deadline_) until_deadline_ = now + std::chrono::seconds(step.value);
    if (!step.holds(screen_)) {
      if (now > *until_deadline_) throw ScriptFailure("waited in vain " + step.what, screen_);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // At least one hundredth passes even for a poll with timeout 0, so the program's timed waits
      // still move on.
      advance(std::max(1, timeout_hundredths));
      return true;
    }
    until_deadline_.reset();
    steps_.pop_front();
  }
}

ScriptBackend& ScriptBackend::expect_text(int row, int col, std::string_view want) {
  // In UTF-32 one element is one screen cell, so w[i] belongs to column col + i. The lambda keeps
  // its own copy, as the check runs long after want may be gone.
  std::u32string w = text::to_utf32(want);
  return check("text \"" + std::string(want) + "\" at " + std::to_string(row) + "," + std::to_string(col),
               [=](const ScreenImage& s) {
                 // Text running past the right edge fails before the cell is read: three
                 // characters from column 79 stop at column 81. An empty text holds.
                 for (size_t i = 0; i < w.size(); ++i)
                   if (col + static_cast<int>(i) > kCols || s.at(row, col + static_cast<int>(i)).ch != w[i])
                     return false;
                 return true;
               });
}

ScriptBackend& ScriptBackend::expect_attr(int row, int col, uint8_t attr, int length) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", attr);
  return check("attribute " + std::string(hex) + " at " + std::to_string(row) + "," + std::to_string(col) +
                   " for " + std::to_string(length),
               [=](const ScreenImage& s) {
                 for (int c = col; c < col + length; ++c)
                   if (c > kCols || s.at(row, c).attr != attr) return false;
                 return true;
               });
}

ScriptBackend& ScriptBackend::expect_cursor(int row, int col) {
  return check("cursor at " + std::to_string(row) + "," + std::to_string(col), [=](const ScreenImage& s) {
    return s.cursor_visible && s.cursor_row == row && s.cursor_col == col;
  });
}

ScriptBackend& ScriptBackend::expect_cursor_hidden() {
  return check("cursor hidden", [](const ScreenImage& s) { return !s.cursor_visible; });
}

std::string ScriptBackend::remaining() const {
  std::string out;
  for (const Step& s : steps_) out += (out.empty() ? "" : ", ") + s.what;
  return out;
}

// Stops at the first step that is not a check. Each check leaves the queue before it is judged, so
// after a failure remaining() lists only the steps behind it.
void ScriptBackend::run_checks() {
  while (!steps_.empty() && steps_.front().kind == Step::Kind::Check) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (!step.holds(screen_)) throw ScriptFailure("check failed: " + step.what, screen_);
  }
}

void ScriptBackend::advance(int64_t hundredths) { elapsed_ += hundredths; }

// Returns 0 for no key. Checks and Untils at the head come first, so a key is delivered only once
// the screen has passed them.
int ScriptBackend::read_key(int timeout_hundredths) {
  ++polls_;
  run_checks();
  if (waiting_until(timeout_hundredths)) return 0;
  if (steps_.empty()) {
    // A positive timeout means the program is waiting for an operator who has nothing left to do.
    // A poll with timeout 0 may be a pause that ends by itself, so it is let go on until kStuck,
    // 360000 polls or one virtual hour.
    if (timeout_hundredths > 0) throw ScriptFailure("the script ran out while the program waits for a key", screen_);
    advance(1);
    if (++idle_ > kStuck) throw ScriptFailure("the program polls for keys without end", screen_);
    return 0;
  }
  idle_ = 0;
  Step& step = steps_.front();
  if (step.kind == Step::Kind::Wait) {
    // Passes no more than the caller's timeout and keeps the rest in the queued step: wait(250)
    // read with timeout 100 takes 100, 100 and 50 over three calls. The minimum of 1 lets polls
    // with timeout 0 use the wait up too.
    int64_t pass = std::max<int64_t>(1, std::min<int64_t>(step.value, timeout_hundredths));
    advance(pass);
    step.value -= static_cast<int>(pass);
    if (step.value <= 0) steps_.pop_front();
    return 0;
  }
  int code = step.value;
  steps_.pop_front();
  return code;
}

int32_t ScriptBackend::clock() {
  // The result runs from 1 to kDay and is never 0. The hundredth after kDay reads 1, and at that
  // same step today() moves to the next day.
  int64_t t = (start_ + elapsed_) % kDay;
  return static_cast<int32_t>(t + 1);
}

int32_t ScriptBackend::today() { return start_day_ + static_cast<int32_t>((start_ + elapsed_) / kDay); }

void ScriptBackend::tone(int hz, int hundredths) {
  tones_.push_back({hz, hundredths});
  // A tone takes its length in virtual time, unlike beep. A negative length counts as 0, so the
  // clock cannot run backwards.
  advance(std::max(0, hundredths));
}

}  // namespace talvex::console
