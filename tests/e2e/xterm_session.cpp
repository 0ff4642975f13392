#include "tests/e2e/xterm_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/command.h"

extern char** environ;

namespace talvex::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kStartTimeout{20};
constexpr int kRows = 25;
constexpr std::string_view kUtf8Locale = "C.UTF-8";  // in glibc since 2.35, and in every Debian

bool on_path(const std::string& name) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
  return false;
}

// The process's environment with the NAME=value entries of extra put in over it.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> env = extra;
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = std::any_of(extra.begin(), extra.end(), [name](const std::string& x) {
      return x.size() > name.size() && x.compare(0, name.size(), name) == 0 && x[name.size()] == '=';
    });
    if (!replaced) env.emplace_back(entry);
  }
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Starts argv in dir with env, its standard streams on /dev/null; descriptors without close-on-exec
// stay open in it. Throws when fork fails.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env,
            const std::filesystem::path& dir) {
  std::vector<char*> args = pointers(argv), envp = pointers(env);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  int null = open("/dev/null", O_RDWR);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
  if (null > STDERR_FILENO) close(null);
  if (chdir(dir.c_str()) != 0) _exit(126);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

// Ends pid: SIGTERM, and SIGKILL when it has not ended a second later.
void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  auto deadline = Clock::now() + std::chrono::seconds(1);
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid = -1;
}

// The line the X server writes to the -displayfd pipe: its display number. "" on a timeout or EOF.
std::string read_display_number(int fd) {
  std::string number;
  auto deadline = Clock::now() + kStartTimeout;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return "";
}

}  // namespace

std::string XtermSession::missing_tool() {
  for (const char* tool : {"Xvfb", "xterm", "xdotool"})
    if (!on_path(tool)) return tool;
  return "";
}

XtermSession::XtermSession(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  if (argv.empty()) throw std::invalid_argument("no program to run");
  std::string tmpl = (std::filesystem::temp_directory_path() / "talvex-xterm-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  prints_ = tmpl;
  try {
    start_server();
    start_xterm(argv, dir);
    focus_window();
  } catch (...) {
    stop(xterm_);
    stop(server_);
    std::filesystem::remove_all(prints_);
    throw;
  }
}

XtermSession::~XtermSession() {
  stop(xterm_);
  stop(server_);
  std::error_code ec;
  std::filesystem::remove_all(prints_, ec);
}

void XtermSession::start_server() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  try {
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", "-noreset"},
                    environment_with({}), "/");
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  close(fds[1]);
  std::string number = read_display_number(fds[0]);
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + number;
}

void XtermSession::start_xterm(const std::vector<std::string>& argv,
                               const std::filesystem::path& dir) {
  // print-immediate writes the visible screen, text only, to a file named after the prefix and a
  // time stamp. It is bound to Pause, which the program then never gets, because Pause is in the
  // X server's key map: for a key that is not, xdotool maps one for the moment of the press, and
  // xterm may read the press after the map is back and find no key in it.
  // UTF-8 whatever the machine's locale (a minimal image has none, and xterm then decodes no
  // UTF-8): -u8, and a UTF-8 locale of its own, which the program in it inherits.
  std::vector<std::string> args = {
      "xterm", "-u8", "-geometry", "80x25+0+0", "-fa", "DejaVu Sans Mono", "-fs", "10",
      "-xrm", "XTerm*printFileImmediate: " + (prints_ / "screen").string(),
      "-xrm", "XTerm*printModeImmediate: 0",
      "-xrm", "XTerm*printOptsImmediate: 1",
      "-xrm", "XTerm*VT100.translations: #override <Key>Pause: print-immediate()",
      "-e"};
  args.insert(args.end(), argv.begin(), argv.end());
  xterm_ = spawn(args, environment_with({"DISPLAY=" + display_, "LC_ALL=" + std::string(kUtf8Locale)}), dir);
}

// The window found by xterm's process id; the pointer moved onto it and the keyboard focus given
// to it, so that the key events of XTEST reach it.
void XtermSession::focus_window() {
  auto deadline = Clock::now() + kStartTimeout;
  std::string window;
  while (window.empty()) {
    if (!running()) throw std::runtime_error("xterm ended at start");
    if (Clock::now() >= deadline) throw std::runtime_error("xterm showed no window");
    CommandResult found = run_command({"env", "DISPLAY=" + display_, "xdotool", "search",
                                       "--onlyvisible", "--pid", std::to_string(xterm_)});
    window = found.out.substr(0, found.out.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  xdotool({"mousemove", "--window", window, "100", "100"});
  xdotool({"windowfocus", window});
}

std::string XtermSession::xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"env", "DISPLAY=" + display_, "xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  CommandResult result = run_command(argv);
  if (result.status != 0)
    throw std::runtime_error("xdotool " + args.front() + " failed: " + result.err);
  return result.out;
}

void XtermSession::send_keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"key", "--"};
  args.insert(args.end(), names.begin(), names.end());
  xdotool(args);
}

void XtermSession::send_text(std::string_view text) {
  xdotool({"type", "--", std::string(text)});
}

std::string XtermSession::screen() {
  for (const auto& old : std::filesystem::directory_iterator(prints_))
    std::filesystem::remove(old.path());
  // xterm writes the file in one go from its event loop; it is whole once all rows are in.
  for (int attempt = 0; attempt < 10; ++attempt) {
    xdotool({"key", "Pause"});
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
      for (const auto& file : std::filesystem::directory_iterator(prints_)) {
        std::ifstream in(file.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (std::count(text.begin(), text.end(), '\n') >= kRows) return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  throw std::runtime_error("xterm wrote no screen");
}

bool XtermSession::wait_for(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until(text, true, timeout);
}

bool XtermSession::wait_gone(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until(text, false, timeout);
}

bool XtermSession::wait_until(std::string_view text, bool shown, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (!running()) return false;
    if ((screen().find(text) != std::string::npos) == shown) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool XtermSession::running() {
  if (xterm_ > 0 && waitpid(xterm_, nullptr, WNOHANG) == xterm_) xterm_ = -1;
  return xterm_ > 0;
}

bool XtermSession::wait_ended(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (running()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace talvex::testing
