// The terminal backend; what the signal handlers do is in signals.cpp.
//
// SIGWINCH stays blocked except inside ppoll, so a resize can never slip in between checking the
// flag and starting to wait: ppoll returns at once with EINTR and the screen is redrawn. SIGCONT
// is blocked from a wait's last look at the flags until ppoll, for the same reason. Keys already
// read do not hold a resize off: before each one is handed out, a ppoll of no time lets a pending
// SIGWINCH in, so that the screen is right before the key acts on it.
#include "runtime/terminal/terminal_backend.h"

#include <langinfo.h>
#include <linux/kd.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <utility>
#include <vector>

#include "runtime/os/io.h"
#include "runtime/terminal/signals.h"
#include "runtime/text/datetime.h"

namespace talvex::terminal {
namespace {

// Alternate screen on; the cursor keys and the keypad in application mode, and back, as
// terminfo's smkx and rmkx do (not on the Linux console, whose keys need neither). The key
// protocols the terminal answers to are added after the start-up queries.
constexpr std::string_view kTakeOver = "\x1b[?1049h";
constexpr std::string_view kKeypadOn = "\x1b[?1h\x1b=";
constexpr std::string_view kKeypadOff = "\x1b[?1l\x1b>";
constexpr std::string_view kGiveBack = "\x1b[0m\x1b[?25h\x1b[?1049l";
// G0 back to ASCII, after the line-drawing set of a terminal without UTF-8.
constexpr std::string_view kAsciiSet = "\x1b(B";

// How often a job in the background looks whether it has been brought to the foreground.
constexpr std::chrono::milliseconds kForegroundCheck{100};

std::string_view env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool is_linux_console() { return env("TERM").starts_with("linux"); }

// Whether the locale's character set, as the environment names it (LC_ALL, LC_CTYPE, LANG), is
// UTF-8. A locale the system does not have is judged by its name, as "en_US.UTF-8" names its
// set. The program's own LC_CTYPE is put back, so that nothing else changes with it.
bool utf8_locale() {
  const char* current = setlocale(LC_CTYPE, nullptr);
  std::string old = current ? current : "C";
  bool utf8 = false;
  if (setlocale(LC_CTYPE, "")) {
    utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  } else {
    std::string name(env("LC_ALL"));
    if (name.empty()) name = env("LC_CTYPE");
    if (name.empty()) name = env("LANG");
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    utf8 = name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
  }
  setlocale(LC_CTYPE, old.c_str());
  return utf8;
}

tm local_now(long* nanoseconds) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  if (nanoseconds) *nanoseconds = ts.tv_nsec;
  return t;
}

}  // namespace

TerminalBackend::TerminalBackend(int in_fd, int out_fd)
    : in_(in_fd),
      out_(out_fd),
      output_(is_linux_console()),
      sound_(Sound::OpenCard{[]() -> std::unique_ptr<ToneDevice> { return SoundCard::open(); }}, [this] { write_all("\a"); }) {
  if (!isatty(in_)) throw std::runtime_error("TALVEX must be started in a terminal");
  if (terminal_held()) throw std::runtime_error("the terminal is already taken over");
  termios mode{};
  if (tcgetattr(in_, &mode) != 0) throw std::runtime_error("cannot read the terminal's mode");

  prepare_terminal(in_, out_, mode);
  add_settings(kTakeOver, kGiveBack);
  if (!output_.linux_console()) add_settings(kKeypadOn, kKeypadOff);
  output_.set_utf8(utf8_locale());
  if (!output_.utf8()) add_settings("", kAsciiSet);
  hold_terminal();
  take_terminal_now(TCSAFLUSH);
  std::string typed = negotiate();
  apply_resize();
  std::vector<int> decoded;
  decoder_.feed(typed, decoded);
  take(decoded);
}

// The Linux console answers none of the queries and has its own colours: it is not asked. A job
// started in the background does not ask either (its terminal is the shell's): it goes on with
// the 16 colours and no key protocol. With the 16, the terminal's palette is set to the PC's
// colours where it told its own, which go back with the rest.
std::string TerminalBackend::negotiate() {
  AnswerReader reader;
  if (!output_.linux_console() && terminal_taken()) {
    ask(reader, kFirstQueries);
    if (wants_second_round(reader.answers())) {
      reader.next_round();
      ask(reader, kSecondQueries);
    }
  }
  reader.finish();
  const TerminalAnswers& answers = reader.answers();
  if (!output_.linux_console()) {
    KeyProtocols protocols = key_protocols(answers, !env("TMUX").empty());
    add_settings(protocols.on, protocols.off);
    write_all(protocols.on);
    tells_ctrl_keys_ = protocols.tells_ctrl_keys;
  }
  ColourMode mode = colour_mode({.forced = env("TALVEX_COLORS"),
                                 .colorterm = env("COLORTERM"),
                                 .term = env("TERM"),
                                 .colours = answers.colours,
                                 .version = answers.version,
                                 .linux_console = output_.linux_console()});
  output_.set_colour_mode(mode);
  if (mode == ColourMode::indexed16) {
    PaletteSettings palette = palette_settings(answers);
    // The Linux console tells its colours through GIO_CMAP, which only a virtual console
    // answers: a terminal emulator run with TERM=linux never gets the console's sequence.
    std::array<uint8_t, 48> colour_map{};
    if (output_.linux_console() && ioctl(out_, GIO_CMAP, colour_map.data()) == 0)
      palette = linux_palette_settings(colour_map);
    add_settings(palette.on, palette.off);
    write_all(palette.on);
  }
  return reader.take_keys();
}

// Sends one round of queries and reads until its fence comes or the wait is over.
void TerminalBackend::ask(AnswerReader& reader, std::string_view queries) {
  write_all(queries);
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  while (!reader.answers().fenced) {
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (wait <= 0) return;
    pollfd fd{in_, POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(wait));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    char bytes[512];
    ssize_t n = read(in_, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    reader.feed(std::string_view(bytes, static_cast<size_t>(n)));
  }
}

TerminalBackend::~TerminalBackend() { release_terminal(); }

void TerminalBackend::present(const console::ScreenImage& image) {
  shown_ = image;
  if (!catch_up()) draw();
}

int TerminalBackend::read_key(int timeout_hundredths) {
  Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(10 * std::max(0, timeout_hundredths));
  for (bool polled = false;; polled = true) {
    if (decoder_.waiting() && Clock::now() >= esc_deadline_) {
      std::vector<int> decoded;
      decoder_.expire(decoded);
      take(decoded);
    }
    if (!keys_.empty()) {
      let_signals_in();
      int key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (std::exchange(woken_, false)) return 0;
    if (polled && Clock::now() >= deadline) return 0;
    wait_input(decoder_.waiting() ? std::min(deadline, esc_deadline_) : deadline);
  }
}

void TerminalBackend::nap() {
  if (keys_.empty()) wait_input(Clock::now() + std::chrono::milliseconds(10));
}

// Keys typed while the terminal is too small (the operator sees only the notice) are dropped with
// the bell: acting on them, now or after the resize, would change a screen no one can see.
void TerminalBackend::take(const std::vector<int>& decoded) {
  if (decoded.empty()) return;
  if (!output_.fits()) apply_resize();  // a resize may be signalled but not handled yet
  if (output_.fits()) keys_.insert(keys_.end(), decoded.begin(), decoded.end());
  else write_all("\a");
}

void TerminalBackend::wait_input(Clock::time_point until) {
  int ready = wait_ready(until);
  catch_up();
  if (ready <= 0) return;  // time is up, or a signal came

  char bytes[512];
  ssize_t n = read(in_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) throw std::runtime_error("the terminal has been closed");
  std::vector<int> decoded;
  decoder_.feed(std::string_view(bytes, static_cast<size_t>(n)), decoded);
  take(decoded);
  esc_deadline_ = Clock::now() + std::chrono::milliseconds(kEscTimeoutMs);
}

// SIGCONT is held off from the last look at the flags until ppoll, so that a resume cannot slip
// in between and leave the wait to run its course with the screen not drawn.
//
// While the terminal is given back (a job in the background) the input is the shell's: it is not
// read, which would stop the job (SIGTTIN) and race the shell for it, and the wait is cut short
// to look again soon whether the job is in the foreground.
int TerminalBackend::wait_ready(Clock::time_point until) {
  sigset_t resume, old;
  sigemptyset(&resume);
  sigaddset(&resume, SIGCONT);
  sigprocmask(SIG_BLOCK, &resume, &old);
  catch_up();
  bool background = given_back();
  if (background) until = std::min(until, Clock::now() + kForegroundCheck);
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  wait = std::max<decltype(wait)>(0, wait);
  timespec ts{static_cast<time_t>(wait / 1000), static_cast<long>(wait % 1000) * 1000000};
  pollfd fds[2] = {{in_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  nfds_t count = background ? 0 : wake_fd_ >= 0 ? 2 : 1;
  int ready = ppoll(background ? nullptr : fds, count, &ts, &wait_mask());
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (ready <= 0) return ready;
  if (count == 2 && fds[1].revents != 0) woken_ = true;
  return fds[0].revents != 0 ? 1 : 0;
}

void TerminalBackend::let_signals_in() {
  timespec no_time{};
  ppoll(nullptr, 0, &no_time, &wait_mask());
  catch_up();
}

// A job brought to the foreground without a SIGCONT (fg to a job running in the background)
// takes the terminal here.
bool TerminalBackend::catch_up() {
  if (!redraw_due()) return false;
  apply_resize();
  return true;
}

void TerminalBackend::apply_resize() {
  winsize size{};
  if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    output_.resize(size.ws_row, size.ws_col);
  else
    output_.resize(console::kRows, console::kCols);
  draw();
}

void TerminalBackend::draw() {
  if (!shown_ || !terminal_taken()) return;
  buffer_.clear();
  output_.render(*shown_, buffer_);
  write_all(buffer_);
}

// Nothing is written while the terminal is given back: it belongs to the shell then.
// A terminal that takes nothing more is not an error here: the screen is lost anyway.
void TerminalBackend::write_all(std::string_view bytes) { os::write_all(out_, bytes, &terminal_taken()); }

int32_t TerminalBackend::clock() {
  long ns = 0;
  tm t = local_now(&ns);
  return text::time_value(t.tm_hour, t.tm_min, std::min(t.tm_sec, 59), static_cast<int>(ns / 10000000));
}

int32_t TerminalBackend::today() {
  tm t = local_now(nullptr);
  return text::day_number({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday});
}

void TerminalBackend::tone(int hz, int hundredths) { sound_.tone(hz, hundredths); }

void TerminalBackend::beep(int hz, int hundredths) { sound_.beep(hz, hundredths); }

}  // namespace talvex::terminal
