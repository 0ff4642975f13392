// terminal_state: the state of the terminal it runs on, taken before and after a program runs on
// that terminal, for the tests of the terminal given back at exit.
//
//   terminal_state FILE PROGRAM [ARGS...]
//
// takes the state, runs PROGRAM with ARGS (fork and exec, no shell), writes its process id to
// FILE.pid, waits for it to end, takes the state again and writes FILE whole (under a temporary
// name, then renamed, so a reader finds all of it or nothing):
//
//   before
//   tty iflag=500 oflag=5 cflag=bf lflag=8a3b cc=03,1c,...
//   reply ESC[?1;2$y
//   ...
//   after
//   ...
//   status exit 0
//
// The state is the tty's mode and the terminal's answers, in the order it gave them, to DECRQM for
// the cursor keys (?1), the keypad (?66), the alternate screen (?1049) and the cursor (?25),
// xterm's modifyOtherKeys query (CSI ? 4 m), the kitty keyboard query (CSI ? u), the 16 palette
// colours (OSC 4 ; n ; ?) and, last, the
// primary device attributes (CSI c): every terminal answers that one and answers in order, so its
// reply ends the wait. A terminal that does not know a query gives no reply for it.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

namespace {

constexpr char kQueries[] =
    "\x1b[?1$p\x1b[?66$p\x1b[?1049$p\x1b[?25$p\x1b[?4m\x1b[?u"
    "\x1b]4;0;?\x1b\\\x1b]4;1;?\x1b\\\x1b]4;2;?\x1b\\\x1b]4;3;?\x1b\\\x1b]4;4;?\x1b\\\x1b]4;5;?\x1b\\"
    "\x1b]4;6;?\x1b\\\x1b]4;7;?\x1b\\\x1b]4;8;?\x1b\\\x1b]4;9;?\x1b\\\x1b]4;10;?\x1b\\\x1b]4;11;?\x1b\\"
    "\x1b]4;12;?\x1b\\\x1b]4;13;?\x1b\\\x1b]4;14;?\x1b\\\x1b]4;15;?\x1b\\"
    "\x1b[c";
constexpr auto kReplyTimeout = std::chrono::seconds(2);

std::string hex(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", value);
  return buf;
}

std::string tty_line(const termios& t) {
  std::string line = "tty iflag=" + hex(t.c_iflag) + " oflag=" + hex(t.c_oflag) +
                     " cflag=" + hex(t.c_cflag) + " lflag=" + hex(t.c_lflag) + " cc=";
  for (int i = 0; i < NCCS; ++i) line += (i ? "," : "") + hex(t.c_cc[i]);
  return line + "\n";
}

// The replies as read, up to and with the device attributes; "" after a timeout.
std::string read_replies(int tty) {
  static const std::regex device_attributes("\x1b\\[\\?[0-9;]*c");
  std::string replies;
  auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
  while (!std::regex_search(replies, device_attributes)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{tty, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
    char buf[256];
    ssize_t n = read(tty, buf, sizeof buf);
    if (n <= 0) return "";
    replies.append(buf, static_cast<size_t>(n));
  }
  return replies;
}

// One "reply" line per escape sequence, ESC written as the word and other control bytes as \xNN.
std::string reply_lines(const std::string& replies) {
  std::string out;
  for (unsigned char c : replies) {
    if (c == 0x1b) out += out.empty() ? "reply ESC" : "\nreply ESC";
    else if (c < 0x20 || c == 0x7f) out += "\\x" + hex(c);
    else out += static_cast<char>(c);
  }
  return out.empty() ? "reply none\n" : out + "\n";
}

std::string state(int tty) {
  termios mode{};
  if (tcgetattr(tty, &mode) != 0) return "tty none\n";
  termios raw = mode;
  cfmakeraw(&raw);
  tcsetattr(tty, TCSANOW, &raw);
  std::string replies;
  if (write(tty, kQueries, sizeof kQueries - 1) == static_cast<ssize_t>(sizeof kQueries - 1))
    replies = read_replies(tty);
  tcsetattr(tty, TCSANOW, &mode);
  return tty_line(mode) + reply_lines(replies);
}

std::string run(char** argv, const std::string& pid_file) {
  pid_t pid = fork();
  if (pid < 0) return "status fork failed\n";
  if (pid == 0) {
    execvp(argv[0], argv);
    _exit(127);
  }
  std::ofstream(pid_file) << pid << "\n";
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return "status signal " + std::to_string(WTERMSIG(status)) + "\n";
  return "status exit " + std::to_string(WEXITSTATUS(status)) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: terminal_state FILE PROGRAM [ARGS...]\n");
    return 2;
  }
  std::string file = argv[1];
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) {
    std::fprintf(stderr, "terminal_state: no terminal\n");
    return 1;
  }
  std::string out = "before\n" + state(tty);
  std::string status = run(argv + 2, file + ".pid");
  out += "after\n" + state(tty) + status;
  std::string part = file + ".part";
  std::ofstream(part, std::ios::binary) << out;
  return std::rename(part.c_str(), file.c_str()) == 0 ? 0 : 1;
}
