/*
 * Drives one program in a terminal by running a separate tmux command for each operation. All of
 * them pass through tmux_status, which selects this session's server by socket_; tmux() adds an
 * exception on a non-zero status. The destructor, the polling and running() call tmux_status
 * directly, since there a failure is tolerated or is itself the answer. Commands name no target
 * session, because the constructor creates just one on that server.
 */
#include "tests/support/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "tests/support/command.h"

namespace talvex::testing {
namespace {

// The unsigned loop variable keeps b >> 4 within 0..15 for bytes of 0x80 and above; a negative
// char would index before the table. Byte 0x1b gives "1b".
std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The pid separates test processes, the atomic counter the sessions within one: process 4211 gets
// talvex-test-4211-0, then talvex-test-4211-1.
std::string unique_socket_name() {
  static std::atomic<int> counter{0};
  return "talvex-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

TmuxSession::TmuxSession(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                         int rows, int cols)
    : socket_(unique_socket_name()) {
  if (argv.empty()) throw std::invalid_argument("no program to run");
  // tmux ends a command at an argument ending in ';', which would cut the program's arguments.
  for (const std::string& a : argv)
    if (!a.empty() && a.back() == ';') throw std::invalid_argument("argument ends in ';': " + a);
  // With more than one argument tmux runs the command directly, not through a shell: env as the
  // first one makes that hold for a program without arguments too.
  std::vector<std::string> args = {"new-session", "-d", "-x", std::to_string(cols), "-y",
                                   std::to_string(rows), "-c", dir.string(), "--", "env"};
  args.insert(args.end(), argv.begin(), argv.end());
  tmux(args);
}

// A non-zero status is ignored: the server may already be gone if the program has exited.
TmuxSession::~TmuxSession() {
  std::string ignored;
  tmux_status({"kill-server"}, ignored);
}

int TmuxSession::tmux_status(const std::vector<std::string>& args, std::string& output) {
  // An empty configuration keeps the user's own tmux settings from changing how the tests behave.
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  CommandResult result = run_command(argv);
  output = std::move(result.out);
  return result.status;
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) {
  std::string output;
  int status = tmux_status(args, output);
  if (status != 0)
    throw std::runtime_error("tmux " + args.front() + " failed with status " +
                             std::to_string(status));
  return output;
}

void TmuxSession::send_keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "--"};
  args.insert(args.end(), names.begin(), names.end());
  tmux(args);
}

void TmuxSession::send_text(std::string_view text) {
  // With -l the text "Enter" is typed as five letters instead of pressing the key.
  tmux({"send-keys", "-l", "--", std::string(text)});
}

void TmuxSession::send_bytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-H", "--"};
  // -H takes one hexadecimal argument per byte, so ESC [ A goes out as 1b 5b 41.
  for (size_t i = 0; i < bytes.size(); ++i) args.push_back(hex(bytes.substr(i, 1)));
  tmux(args);
}

void TmuxSession::resize(int rows, int cols) {
  tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::screen(bool with_colours) {
  if (with_colours) return tmux({"capture-pane", "-p", "-e"});
  return tmux({"capture-pane", "-p"});
}

bool TmuxSession::wait_for(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until(text, true, timeout);
}

bool TmuxSession::wait_gone(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until(text, false, timeout);
}

// The screen is checked before the deadline, so even a zero timeout looks once. A failed capture
// matches neither case: wait_gone also returns false if the session ends before a capture without
// the text.
bool TmuxSession::wait_until(std::string_view text, bool shown, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string screen;
    if (tmux_status({"capture-pane", "-p"}, screen) == 0 &&
        (screen.find(text) != std::string::npos) == shown)
      return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string TmuxSession::display(const std::string& format) {
  std::string value = tmux({"display-message", "-p", "--", format});
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool TmuxSession::running() {
  std::string ignored;
  return tmux_status({"has-session"}, ignored) == 0;
}

}  // namespace talvex::testing
