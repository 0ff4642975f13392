// A program running in a detached tmux session, for end-to-end tests in a real terminal: keys go
// in with send-keys, the screen comes back with capture-pane. Every session has a tmux server of
// its own (a socket named after the process), so tests may run in parallel; the destructor ends
// it. tmux is run by fork and exec with argument vectors: nothing passes through a shell.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::testing {

class TmuxSession {
 public:
  // Starts argv (program and arguments) in dir, in a terminal of rows x cols. Throws
  // std::runtime_error when tmux cannot start it.
  TmuxSession(const std::vector<std::string>& argv, const std::filesystem::path& dir,
              int rows = 25, int cols = 80);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux name ("Enter", "F1", "C-j", "Escape", "PageUp").
  void send_keys(const std::vector<std::string>& names);
  // Text typed literally, each character a key.
  void send_text(std::string_view text);
  // Raw bytes as a terminal would send them (escape sequences of any keyboard protocol).
  void send_bytes(std::string_view bytes);
  void resize(int rows, int cols);

  // The screen as text, one line per row (trailing blanks dropped); with_colours adds the SGR
  // sequences tmux keeps for each cell.
  std::string screen(bool with_colours = false);
  // Polls the screen until it contains text; false when timeout passes first.
  bool wait_for(std::string_view text,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Polls the screen until text is no longer on it (a screen has closed).
  bool wait_gone(std::string_view text,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Whether the program still runs (its session has not ended).
  bool running();
  // A tmux format expanded for the pane ("#{pane_pid}", "#{alternate_on}").
  std::string display(const std::string& format);

 private:
  // Runs tmux with args on this session's socket: its exit status and standard output; the
  // second form throws when tmux fails.
  int tmux_status(const std::vector<std::string>& args, std::string& output);
  bool wait_until(std::string_view text, bool shown, std::chrono::milliseconds timeout);
  std::string tmux(const std::vector<std::string>& args);

  std::string socket_;
};

}  // namespace talvex::testing
