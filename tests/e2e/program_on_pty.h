// A program on the slave of a pseudo-terminal of the test's own, as a terminal window starts one:
// in a session of its own with the pty as its controlling terminal. The test types at the master
// and reads there what the program writes.
#pragma once
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/pty.h"

extern char** environ;

namespace talvex::testing {

class ProgramOnPty {
 public:
  using Clock = std::chrono::steady_clock;

  // argv[0] is the program's path; the environment is the test's with TERM=xterm-256color and
  // extra_env's NAME=value entries put in.
  ProgramOnPty(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
    pty_.resize(25, 80);
    tcgetattr(pty_.slave(), &mode_before_);
    std::vector<std::string> env = extra_env;
    env.emplace_back("TERM=xterm-256color");
    for (char** e = environ; *e; ++e)
      if (!set_in(env, *e)) env.emplace_back(*e);
    start(argv, env);
  }
  // Kills whatever still runs in the session: the program and the jobs it started.
  ~ProgramOnPty() {
    if (pid_ <= 0) return;
    for (pid_t group : job_groups_) kill(-group, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ProgramOnPty(const ProgramOnPty&) = delete;
  ProgramOnPty& operator=(const ProgramOnPty&) = delete;

  pid_t pid() const { return pid_; }
  // The process group in the foreground of the terminal, which the terminal's own keys signal;
  // remembered, so that the destructor kills it too.
  pid_t foreground() {
    pid_t group = tcgetpgrp(pty_.master());
    if (group > 0 && group != pid_) job_groups_.push_back(group);
    return group;
  }
  const termios& mode_before() const { return mode_before_; }
  termios mode_now() const {
    termios mode{};
    tcgetattr(pty_.slave(), &mode);
    return mode;
  }
  const std::string& output() const { return output_; }
  void type(const std::string& bytes) { pty_.type(bytes); }

  // Reads the output until it holds text at from or after; false when five seconds pass without.
  bool read_until(std::string_view text, size_t from = 0) {
    for (Clock::time_point end = Clock::now() + std::chrono::seconds(5);; nap()) {
      output_ += pty_.output();
      if (output_.find(text, from) != std::string::npos) return true;
      if (Clock::now() > end) return false;
    }
  }

  // Waits up to ten seconds for the program to end, reading its output meanwhile; its wait
  // status, or -1 when it did not end.
  int wait_end() {
    for (Clock::time_point end = Clock::now() + std::chrono::seconds(10); Clock::now() < end; nap()) {
      output_ += pty_.output();
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
    }
    return -1;
  }

  // The end of the output, escapes made visible, for a failure message.
  std::string visible_end() const {
    std::string shown;
    for (char c : output_.substr(output_.size() > 400 ? output_.size() - 400 : 0))
      shown += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    return shown;
  }

 private:
  static void nap() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

  // Whether env sets the variable that the NAME=value entry sets.
  static bool set_in(const std::vector<std::string>& env, std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& e : env)
      if (e.starts_with(name)) return true;
    return false;
  }

  void start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      setsid();
      ioctl(pty_.slave(), TIOCSCTTY, 0);
      for (int fd : {0, 1, 2}) dup2(pty_.slave(), fd);
      close(pty_.master());
      rlimit no_core{0, 0};  // a crash here is wanted: no core file
      setrlimit(RLIMIT_CORE, &no_core);
      execve(args[0], args.data(), vars.data());
      _exit(127);
    }
  }

  talvex::testing::Pty pty_;
  termios mode_before_{};
  pid_t pid_ = -1;
  std::vector<pid_t> job_groups_;
  std::string output_;
};

// The demo's screen is up; the terminal is given back (the last bytes: cursor shown, main screen).
constexpr std::string_view kDemoShown = "<CONSOLE DEMO>";
constexpr std::string_view kDemoGiveBack = "\x1b[?25h\x1b[?1049l";

// The console demo with args, on a pty of the test's own.
class DemoOnPty : public ProgramOnPty {
 public:
  explicit DemoOnPty(const std::vector<std::string>& args = {}, const std::vector<std::string>& extra_env = {})
      : ProgramOnPty(with_demo(args), extra_env) {}

 private:
  static std::vector<std::string> with_demo(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TALVEX_CONSOLE_DEMO};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
};

// The terminal's mode is the one it had before the program started: line mode with echo.
inline void expect_mode_given_back(const ProgramOnPty& program) {
  termios before = program.mode_before(), now = program.mode_now();
  EXPECT_TRUE(now.c_lflag & ICANON);
  EXPECT_TRUE(now.c_lflag & ECHO);
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
}

}  // namespace talvex::testing
