// A program in a real xterm on a virtual X server of its own, for end-to-end tests with real key
// events: Xvfb picks a free display, xterm (80x25) runs the program, xdotool types through the
// XTEST extension as a keyboard would (xterm ignores the synthetic events of XSendEvent), and
// xterm's print-immediate action, bound to Pause, writes the screen as text into a directory of
// the session's own. xterm runs in UTF-8 with LC_ALL=C.UTF-8, whatever the machine's locale.
// Everything is run by fork and exec with argument vectors; the destructor ends
// xterm, the program in it and the X server.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::testing {

class XtermSession {
 public:
  // The first of Xvfb, xterm and xdotool that is not on PATH; "" when all are there.
  static std::string missing_tool();

  // Starts argv (program and arguments) in dir, in an xterm of 80x25. Throws std::runtime_error
  // when the X server or xterm does not come up.
  XtermSession(const std::vector<std::string>& argv, const std::filesystem::path& dir);
  ~XtermSession();
  XtermSession(const XtermSession&) = delete;
  XtermSession& operator=(const XtermSession&) = delete;

  // Keys by X keysym name, with modifiers as xdotool writes them ("ctrl+Return", "shift+Tab",
  // "Insert", "F7", "ctrl+Next"), each pressed and released in turn.
  void send_keys(const std::vector<std::string>& names);
  // Text typed character by character.
  void send_text(std::string_view text);

  // The screen as text, one line per row (trailing blanks dropped).
  std::string screen();
  // Polls the screen until it contains text; false when timeout passes first.
  bool wait_for(std::string_view text, std::chrono::milliseconds timeout);
  // Polls the screen until text is no longer on it (a screen has closed).
  bool wait_gone(std::string_view text, std::chrono::milliseconds timeout);
  // Whether xterm still runs: it ends when the program in it ends.
  bool running();
  // Waits until xterm has ended; false when timeout passes first.
  bool wait_ended(std::chrono::milliseconds timeout);

 private:
  void start_server();
  void start_xterm(const std::vector<std::string>& argv, const std::filesystem::path& dir);
  void focus_window();
  // Runs xdotool on this session's display: its standard output; throws when it fails.
  std::string xdotool(const std::vector<std::string>& args);
  bool wait_until(std::string_view text, bool shown, std::chrono::milliseconds timeout);

  std::filesystem::path prints_;  // where print-immediate writes the screen
  std::string display_;           // ":N"
  pid_t server_ = -1;
  pid_t xterm_ = -1;
};

}  // namespace talvex::testing
