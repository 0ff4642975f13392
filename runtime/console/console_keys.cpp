// The keyboard: the type-ahead the program can replace, keys taken from the backend, the wait of
// an edit that calls the idle procedure, and the completion keys of the waiting screen.
#include <algorithm>
#include <utility>

#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/layout.h"
#include "runtime/text/datetime.h"

namespace talvex::console {

namespace {

constexpr size_t kTypeaheadMax = 15;
constexpr int kIdleTick = 5;  // an idle procedure "as often as possible" runs every 50 ms
constexpr int kWakeRetry = 100;  // a wake procedure without a descriptor is called again after a second

// Extended keystrokes (character 0) by scan code.
constexpr std::pair<uint8_t, int> kExtended[] = {
    {15, keys::kShiftTab}, {71, keys::kHome}, {72, keys::kUp}, {73, keys::kPgUp},
    {75, keys::kLeft}, {77, keys::kRight}, {79, keys::kEnd}, {80, keys::kDown},
    {81, keys::kPgDn}, {82, keys::kIns}, {83, keys::kDel}, {118, keys::kCtrlPgDn},
    {132, keys::kCtrlPgUp}};

// Alt with a letter: the scan codes of the letter keys, in QWERTY rows.
constexpr std::string_view kAltRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr uint8_t kAltRowStart[] = {16, 30, 44};

int extended_code(uint8_t scan) {
  if (scan >= 59 && scan <= 68) return keys::F(scan - 58);
  if (scan >= 84 && scan <= 93) return keys::F(scan - 83) + keys::kShiftF;
  if (scan >= 94 && scan <= 103) return keys::F(scan - 93) + keys::kCtrlF;
  if (scan >= 104 && scan <= 113) return keys::F(scan - 103) + keys::kAltF;
  for (auto [s, code] : kExtended)
    if (s == scan) return code;
  for (int i = 0; i < 3; ++i) {
    int at = scan - kAltRowStart[i];
    if (at >= 0 && at < static_cast<int>(kAltRows[i].size())) return keys::alt(kAltRows[i][at]);
  }
  return 0;
}

}  // namespace

int key_code(Keystroke k) {
  if (k.ch == 0) return extended_code(k.scan);
  if (k.scan == 0) return k.ch == 27 || keys::is_printable(k.ch) ? k.ch : 0;
  switch (k.ch) {  // a character with its key's scan code, as the keyboard sends it
    case 27: return keys::kEsc;
    case 13: return keys::kEnter;
    case 10: return keys::kCtrlEnter;
    case 8: return keys::kBackspace;
    case 9: return keys::kTab;
    default: break;
  }
  if (k.ch >= 1 && k.ch <= 26) return keys::ctrl(static_cast<char>('A' + k.ch - 1));
  return keys::is_printable(k.ch) ? k.ch : 0;
}

void Console::replace_typeahead(std::span<const Keystroke> keystrokes) {
  typeahead_.clear();
  pending_.clear();
  for (size_t i = 0; i < keystrokes.size() && i < kTypeaheadMax; ++i) typeahead_.push_back(keystrokes[i]);
}

int Console::next_key(int timeout_hundredths) {
  while (!typeahead_.empty()) {
    int code = key_code(typeahead_.front());
    typeahead_.pop_front();
    if (code != 0) return code;
  }
  if (!pending_.empty()) {
    int code = pending_.front();
    pending_.pop_front();
    return code;
  }
  present();
  return backend_.read_key(timeout_hundredths);
}

int Console::key_queued() {
  while (!typeahead_.empty() && key_code(typeahead_.front()) == 0) typeahead_.pop_front();
  if (!typeahead_.empty()) return key_code(typeahead_.front());
  return pending_.empty() ? 0 : pending_.front();
}

int Console::key_waiting() {
  if (int key = key_queued()) return key;
  present();
  int code = backend_.read_key(0);
  if (code != 0) pending_.push_back(code);
  return code;
}

// The screen is presented once, when the wait begins; the wait itself is the backend's, which
// costs no work while nothing is typed.
int Console::key_within(int hundredths) {
  if (int key = key_queued()) return key;
  present();
  int key = backend_.key_within(hundredths);
  if (key != 0) pending_.push_back(key);
  return key;
}

int Backend::key_within(int hundredths) {
  const int32_t start = clock();
  for (;;) {
    if (int key = read_key(0)) return key;
    int32_t now = clock();
    int32_t elapsed = now >= start ? now - start : now + text::kLastTime - start;
    if (elapsed >= hundredths) return 0;
    nap();
  }
}

int Console::wait_key() {
  int code = 0;
  while (code == 0) code = next_key(kForever);
  last_key_ = code;
  return code;
}

void Console::call_idle() {
  // A copy: the procedure may remove or replace itself while it runs.
  std::function<void()> procedure = idle_;
  idle_last_ = backend_.clock();
  procedure();
}

int Console::edit_key(Layout& layout) {
  waiting_.push_back(&layout);
  struct Pop {
    std::vector<Layout*>& w;
    ~Pop() { w.pop_back(); }
  } pop{waiting_};
  for (;;) {
    int timeout = kForever;
    if (service_) {
      std::function<void()> procedure = service_;  // a copy, as the idle procedure's
      procedure();
      timeout = kIdleTick;
    }
    if (idle_) {
      int32_t due = idle_interval_ * 100;
      int32_t now = backend_.clock();
      if (idle_last_ < 0 || now - idle_last_ >= due || now < idle_last_) call_idle();
      // The next call is due an interval after the last one, however many keys came meanwhile.
      int32_t since = std::max(0, backend_.clock() - idle_last_);  // 0 across midnight
      if (idle_) timeout = std::min(timeout, std::max(kIdleTick, due - since));
    }
    if (watch_) {
      std::function<void()> procedure = watch_;  // it may replace itself
      procedure();
      timeout = std::min(timeout, kIdleTick);
    }
    int wake_fd = -1;
    if (wake_) {
      std::function<int()> procedure = wake_;  // it may replace itself
      wake_fd = procedure();
      if (wake_fd < 0) timeout = std::min(timeout, kWakeRetry);
    }
    layout.place_cursor();
    backend_.wake_on(wake_fd);
    int code = next_key(timeout);
    backend_.wake_on(-1);
    if (code != 0) return code;
  }
}

Layout* Console::waiting_layout() const { return waiting_.empty() ? nullptr : waiting_.back(); }

void Console::add_completion_key(int key) {
  if (Layout* l = waiting_layout()) l->add_completion_key(key);
}

void Console::remove_completion_key(int key) {
  if (Layout* l = waiting_layout()) l->remove_completion_key(key);
}

void Console::clear_completion_keys() {
  if (Layout* l = waiting_layout()) l->clear_completion_keys();
}

void Console::set_idle(std::function<void()> procedure, int interval_seconds) {
  idle_ = std::move(procedure);
  idle_interval_ = std::max(0, interval_seconds);
  idle_last_ = -1;
}

void Console::remove_idle() { idle_ = nullptr; }

std::function<void()> Console::set_watch(std::function<void()> procedure) {
  return std::exchange(watch_, std::move(procedure));
}

std::function<int()> Console::set_wake(std::function<int()> procedure) {
  return std::exchange(wake_, std::move(procedure));
}

}  // namespace talvex::console
