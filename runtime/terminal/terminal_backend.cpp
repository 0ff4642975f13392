// The terminal backend. What is needed to give the terminal back (its saved mode and the bytes
// that undo our settings) and to take it again is kept in one plain static record, because the
// signal handlers and the exit handler must do it with async-signal-safe calls only (write,
// tcgetattr, tcsetattr, tcgetpgrp).
//
// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL) gives the terminal back too, on a signal stack of its
// own when no one has set one up, so that a stack overflow is handled as well; the signal then
// goes to whatever handled it before (a sanitizer, which reports the fault) or to its default
// action, so the program dies as it would have without us, core dump included.
//
// Job control: a stop (SIGTSTP, or SIGTTIN and SIGTTOU for a job in the background that touches
// the terminal) gives the terminal back and then stops the process by the signal's default
// action, so that the shell sees its job stopped as usual. SIGCONT takes the terminal again when
// the job goes on in the foreground, and the screen is drawn in full at the next present or wait.
// A job sent on in the background leaves the terminal to the shell, drawing and reading nothing,
// and looks every tenth of a second whether it is in the foreground again (fg signals a running
// job nothing). After a SIGSTOP, which cannot be caught, SIGCONT gives back what is still set
// before taking the terminal again, so that the key protocols' push and pop stay paired.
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
#include <cstring>
#include <ctime>
#include <span>
#include <stdexcept>
#include <vector>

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

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr size_t kFatalCount = std::size(kFatalSignals);
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kCrashCount = std::size(kCrashSignals);
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr size_t kStopCount = std::size(kStopSignals);

// How often a job in the background looks whether it has been brought to the foreground.
constexpr std::chrono::milliseconds kForegroundCheck{100};

struct SavedTerminal {
  volatile sig_atomic_t held = 0;    // a backend is running: it takes the terminal again on SIGCONT
  volatile sig_atomic_t active = 0;  // the terminal is taken over now: give it back
  int in = -1;
  int out = -1;
  termios mode{};  // the mode to give back
  char take_over[1024] = {};  // room for the 16 palette colours too
  size_t take_over_size = 0;
  char give_back[1024] = {};
  size_t give_back_size = 0;
  struct sigaction old_fatal[kFatalCount] = {};
  struct sigaction old_crash[kCrashCount] = {};
  struct sigaction old_stop[kStopCount] = {};
  struct sigaction old_continue = {};
  stack_t old_signal_stack{};
  bool own_signal_stack = false;
  struct sigaction old_winch = {};
  sigset_t old_mask{};
  sigset_t wait_mask{};  // the mask during ppoll: the old one, SIGWINCH let through
};

SavedTerminal saved;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;  // the terminal was taken again: draw everything
// The signal stack when no other is set up: ample for the crash handler and one it passes on to.
alignas(16) char crash_stack[64 * 1024];

// Async-signal-safe; does nothing once the terminal has been given back.
void restore_terminal() {
  if (!saved.active) return;
  saved.active = 0;
  if (write(saved.out, saved.give_back, saved.give_back_size) < 0) {
    // Nothing more can be done for a terminal that cannot be written to.
  }
  tcsetattr(saved.in, TCSANOW, &saved.mode);
}

// Raw mode: bytes as typed, no echo, no signals from the keyboard, no flow control, no CR to
// LF translation (Enter is CR, Ctrl-J is LF: two different keys).
termios raw_mode(termios mode) {
  mode.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | PARMRK);
  mode.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// Async-signal-safe. The mode to give back is read anew each time: the shell, or the operator
// with stty, may have changed it while the program was stopped.
void take_terminal(int when) {
  tcgetattr(saved.in, &saved.mode);
  saved.active = 1;
  termios raw = raw_mode(saved.mode);
  tcsetattr(saved.in, when, &raw);
  if (write(saved.out, saved.take_over, saved.take_over_size) < 0) {
    // The screen is drawn in full next anyway; a terminal that takes nothing shows nothing.
  }
}

// Async-signal-safe. Whether the process may use the terminal: it is the foreground job there,
// or the terminal is not its controlling one, which leaves job control out of it.
bool in_foreground() {
  pid_t foreground = tcgetpgrp(saved.in);
  return foreground < 0 || foreground == getpgrp();
}

// The stop signals, SIGCONT and SIGWINCH: blocked while the terminal is taken or given back, so
// that none of them comes halfway through.
sigset_t job_control_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kStopSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

// Stops the process as sig would have without the handler; returns when it goes on. The signal
// is blocked while its handler runs, so it is let through for the raise.
void stop_by_default(int sig) {
  struct sigaction default_action = {}, ours = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(sig, &default_action, &ours);
  sigset_t just_sig;
  sigemptyset(&just_sig);
  sigaddset(&just_sig, sig);
  sigprocmask(SIG_UNBLOCK, &just_sig, nullptr);
  raise(sig);
  sigaction(sig, &ours, nullptr);
}

// SIGCONT stays blocked while this runs, so that its handler comes after the stop is over.
void on_stop_signal(int sig) {
  int saved_errno = errno;
  if (in_foreground()) restore_terminal();
  stop_by_default(sig);
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  if (saved.held && in_foreground()) {
    restore_terminal();  // only after a SIGSTOP is anything still set
    take_terminal(TCSANOW);
    resumed = 1;
  }
  errno = saved_errno;
}

void on_fatal_signal(int sig) {
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

// The signal goes on to the disposition it had before. A fault made by an instruction comes
// again when the handler returns and the instruction runs once more, with its own address for a
// sanitizer to report; a crash signal sent by kill or raise (si_code <= 0) is sent once more, to
// arrive as soon as the handler has returned.
void on_crash_signal(int sig, siginfo_t* info, void*) {
  restore_terminal();
  for (size_t i = 0; i < kCrashCount; ++i)
    if (kCrashSignals[i] == sig) sigaction(sig, &saved.old_crash[i], nullptr);
  if (info->si_code <= 0) raise(sig);
}

void on_resize(int) { resized = 1; }

void take_signals(std::span<const int> signals, const struct sigaction& sa, struct sigaction* old) {
  for (size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], &sa, &old[i]);
}

void give_signals_back(std::span<const int> signals, const struct sigaction* old) {
  for (size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], &old[i], nullptr);
}

// A signal stack of our own, unless one is there already (a sanitizer sets up its own).
void install_signal_stack() {
  if (sigaltstack(nullptr, &saved.old_signal_stack) != 0) return;
  if (!(saved.old_signal_stack.ss_flags & SS_DISABLE)) return;
  stack_t own{};
  own.ss_sp = crash_stack;
  own.ss_size = sizeof crash_stack;
  saved.own_signal_stack = sigaltstack(&own, nullptr) == 0;
}

void remove_signal_stack() {
  if (saved.own_signal_stack) sigaltstack(&saved.old_signal_stack, nullptr);
  saved.own_signal_stack = false;
}

// SIGTSTP and SIGCONT may come anywhere, in the middle of a file's write too: the calls they
// interrupt go on. SIGTTIN and SIGTTOU come from the backend's own use of the terminal in the
// background, which takes EINTR as a reason to look again; a read must not go on after them, as
// the input it was woken for may have gone to the shell meanwhile.
void install_job_control_handlers() {
  struct sigaction sa = {};
  sa.sa_mask = job_control_signals();
  sa.sa_handler = on_stop_signal;
  take_signals(kStopSignals, sa, saved.old_stop);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = on_continue;
  sigaction(SIGCONT, &sa, &saved.old_continue);
}

void install_handlers() {
  struct sigaction sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_fatal_signal;
  take_signals(kFatalSignals, sa, saved.old_fatal);
  install_signal_stack();
  sa.sa_sigaction = on_crash_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  take_signals(kCrashSignals, sa, saved.old_crash);
  sa.sa_flags = 0;
  sa.sa_handler = on_resize;
  sigaction(SIGWINCH, &sa, &saved.old_winch);
  install_job_control_handlers();

  sigset_t winch;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_BLOCK, &winch, &saved.old_mask);
  saved.wait_mask = saved.old_mask;
  sigdelset(&saved.wait_mask, SIGWINCH);

  static bool at_exit_registered = false;
  if (!at_exit_registered) std::atexit(restore_terminal);
  at_exit_registered = true;
}

void remove_handlers() {
  give_signals_back(kFatalSignals, saved.old_fatal);
  give_signals_back(kCrashSignals, saved.old_crash);
  give_signals_back(kStopSignals, saved.old_stop);
  sigaction(SIGCONT, &saved.old_continue, nullptr);
  remove_signal_stack();
  sigaction(SIGWINCH, &saved.old_winch, nullptr);
  sigprocmask(SIG_SETMASK, &saved.old_mask, nullptr);
}

// Takes the terminal if it is not taken and the process may (a job in the background takes it
// once it is brought to the foreground), with the job control signals held off meanwhile, so
// that a SIGCONT cannot take it as well; whether it did.
bool take_terminal_now(int when) {
  sigset_t held_off = job_control_signals(), old;
  sigprocmask(SIG_BLOCK, &held_off, &old);
  bool take = saved.held && !saved.active && in_foreground();
  if (take) take_terminal(when);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return take;
}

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

// Adds bytes to what takes the terminal and what gives it back (in front: undone first), with
// the job control signals held off, whose handlers use them.
void add_settings(std::string_view on, std::string_view off) {
  if (saved.take_over_size + on.size() > sizeof saved.take_over ||
      saved.give_back_size + off.size() > sizeof saved.give_back)
    throw std::logic_error("the terminal settings outgrow their record");
  sigset_t held_off = job_control_signals(), old;
  sigprocmask(SIG_BLOCK, &held_off, &old);
  std::memcpy(saved.take_over + saved.take_over_size, on.data(), on.size());
  saved.take_over_size += on.size();
  std::memmove(saved.give_back + off.size(), saved.give_back, saved.give_back_size);
  std::memcpy(saved.give_back, off.data(), off.size());
  saved.give_back_size += off.size();
  sigprocmask(SIG_SETMASK, &old, nullptr);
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
      sound_(SoundCard::open(), [this] { write_all("\a"); }) {
  if (!isatty(in_)) throw std::runtime_error("TALVEX must be started in a terminal");
  if (saved.held) throw std::runtime_error("the terminal is already taken over");
  termios mode{};
  if (tcgetattr(in_, &mode) != 0) throw std::runtime_error("cannot read the terminal's mode");

  saved.in = in_;
  saved.out = out_;
  saved.mode = mode;
  saved.take_over_size = saved.give_back_size = 0;
  add_settings(kTakeOver, kGiveBack);
  if (!output_.linux_console()) add_settings(kKeypadOn, kKeypadOff);
  output_.set_utf8(utf8_locale());
  if (!output_.utf8()) add_settings("", kAsciiSet);
  install_handlers();
  saved.held = 1;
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
  if (!output_.linux_console() && saved.active) {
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

TerminalBackend::~TerminalBackend() {
  saved.held = 0;
  restore_terminal();
  remove_handlers();
}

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
  bool given_back = saved.held && !saved.active;
  if (given_back) until = std::min(until, Clock::now() + kForegroundCheck);
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  wait = std::max<decltype(wait)>(0, wait);
  timespec ts{static_cast<time_t>(wait / 1000), static_cast<long>(wait % 1000) * 1000000};
  pollfd fd{in_, POLLIN, 0};
  int ready = ppoll(given_back ? nullptr : &fd, given_back ? 0 : 1, &ts, &saved.wait_mask);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return ready;
}

void TerminalBackend::let_signals_in() {
  timespec no_time{};
  ppoll(nullptr, 0, &no_time, &saved.wait_mask);
  catch_up();
}

// A job brought to the foreground without a SIGCONT (fg to a job running in the background)
// takes the terminal here.
bool TerminalBackend::catch_up() {
  if (!saved.active && take_terminal_now(TCSANOW)) resumed = 1;
  if (!resized && !resumed) return false;
  resized = 0;
  resumed = 0;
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
  if (!shown_ || !saved.active) return;
  buffer_.clear();
  output_.render(*shown_, buffer_);
  write_all(buffer_);
}

// Nothing is written while the terminal is given back: it belongs to the shell then.
void TerminalBackend::write_all(std::string_view bytes) {
  while (!bytes.empty() && saved.active) {
    ssize_t n = write(out_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that takes nothing more: the screen is lost anyway
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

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
