// The terminal's signal handling (signals.h). What is needed to give the terminal back (its saved
// mode and the bytes that undo our settings) and to take it again is kept in one plain static
// record, because the signal handlers and the exit handler must do it with async-signal-safe
// calls only (write, tcgetattr, tcsetattr, tcgetpgrp).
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
#include "runtime/terminal/signals.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <stdexcept>

namespace talvex::terminal {
namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr size_t kFatalCount = std::size(kFatalSignals);
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kCrashCount = std::size(kCrashSignals);
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr size_t kStopCount = std::size(kStopSignals);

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

}  // namespace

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

bool terminal_held() { return saved.held; }

void prepare_terminal(int in, int out, const termios& mode) {
  saved.in = in;
  saved.out = out;
  saved.mode = mode;
  saved.take_over_size = saved.give_back_size = 0;
}

void hold_terminal() {
  install_handlers();
  saved.held = 1;
}

void release_terminal() {
  saved.held = 0;
  restore_terminal();
  remove_handlers();
}

const volatile sig_atomic_t& terminal_taken() { return saved.active; }

bool given_back() { return saved.held && !saved.active; }

const sigset_t& wait_mask() { return saved.wait_mask; }

bool redraw_due() {
  if (!saved.active && take_terminal_now(TCSANOW)) resumed = 1;
  if (!resized && !resumed) return false;
  resized = 0;
  resumed = 0;
  return true;
}

}  // namespace talvex::terminal
