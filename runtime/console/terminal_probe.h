// What the terminal can do, found out at start: the queries sent, their answers read out of the
// input, and what is then switched on and what gives it back. No I/O: the backend writes the
// queries and feeds what it reads, so each terminal's answers can be tested as byte strings.
//
// Two rounds, each closed by a primary device attributes request (CSI c), which every terminal
// answers after the queries before it, so that its answer bounds the wait:
//   1. the kitty keyboard flags (CSI ? u), the terminal's number of colours (XTGETTCAP "colors")
//      and its name and version (XTVERSION);
//   2. only when no kitty flags came: xterm's modifyOtherKeys (CSI ? 4 m). Asked separately
//      because kitty complains about modifyOtherKeys sequences.
// A terminal that does not answer the first round within the wait gets no second one.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace talvex::console {

// How long each round waits for the terminal's answers before it goes on without them.
constexpr int kProbeTimeoutMs = 250;

inline constexpr std::string_view kFirstQueries =
    "\x1b[?u"                     // kitty keyboard flags
    "\x1bP+q636f6c6f7273\x1b\\"   // XTGETTCAP "colors"
    "\x1b[>q"                     // XTVERSION
    "\x1b[c";                     // primary device attributes: the fence
inline constexpr std::string_view kSecondQueries =
    "\x1b[?4m"                    // xterm modifyOtherKeys
    "\x1b[c";

struct TerminalAnswers {
  bool fenced = false;                   // the device attributes came: the round is answered
  std::optional<int> kitty_flags;        // CSI ? flags u
  std::optional<int> modify_other_keys;  // CSI > 4 ; value m
  std::optional<int> colours;            // XTGETTCAP colors
  std::string version;                   // XTVERSION, e.g. "XTerm(379)", "tmux 3.3a"
};

// Takes the answers out of the input. Anything else that comes meanwhile (keys typed during the
// start) is kept, in order, for the key decoder.
class AnswerReader {
 public:
  void feed(std::string_view bytes);
  // The wait is over: bytes of an unfinished sequence go to the keys as they stand.
  void finish();
  // Starts the next round: its fence is still to come.
  void next_round() { answers_.fenced = false; }
  const TerminalAnswers& answers() const { return answers_; }
  // The bytes that were no answer, taken out.
  std::string take_keys();

 private:
  // Length of the answer or other sequence at the start of s; 0 when it is not complete yet.
  size_t take_sequence(std::string_view s);
  void take_csi(std::string_view params, char final);
  void take_dcs(std::string_view body);

  std::string held_;
  std::string keys_;
  TerminalAnswers answers_;
};

bool wants_second_round(const TerminalAnswers& answers);

// What the backend switches on after the queries, and the bytes that restore the terminal as it
// was. tells_ctrl_keys: Ctrl-Enter and Ctrl-Esc arrive as keys of their own.
struct KeyProtocols {
  std::string on;
  std::string off;
  bool tells_ctrl_keys = false;
};
// inside_tmux: the TMUX variable is set (the version answer says so too).
KeyProtocols key_protocols(const TerminalAnswers& answers, bool inside_tmux);

// How colours are sent: the 16 palette indices, the nearest of the 256-colour cube and grey ramp,
// or the PC colours' own RGB values.
enum class ColourMode { indexed16, palette256, rgb };

struct ColourHints {
  std::string_view forced = {};     // TALVEX_COLORS: "16", "256", "24bit" (or "truecolor", "rgb")
  std::string_view colorterm = {};  // COLORTERM
  std::string_view term = {};       // TERM
  std::optional<int> colours = {};  // the terminal's own answer
  bool linux_console = false;
};
ColourMode colour_mode(const ColourHints& hints);
// The mode a forced text names; nullopt for a text that names none.
std::optional<ColourMode> forced_colour_mode(std::string_view text);

}  // namespace talvex::console
