// What the terminal can do, found out at start: the queries sent, their answers read out of the
// input, and what is then switched on and what gives it back. No I/O: the backend writes the
// queries and feeds what it reads, so each terminal's answers can be tested as byte strings.
//
// Two rounds, each closed by a primary device attributes request (CSI c), which every terminal
// answers after the queries before it, so that its answer bounds the wait:
//   1. the kitty keyboard flags (CSI ? u), the terminal's number of colours (XTGETTCAP "colors"),
//      its name and version (XTVERSION) and its 16 palette colours (OSC 4 ; n ; ?);
//   2. only when no kitty flags came: xterm's modifyOtherKeys (CSI ? 4 m). Asked separately
//      because kitty complains about modifyOtherKeys sequences.
// A terminal that does not answer the first round within the wait gets no second one.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talvex::terminal {

// The PC's 16 text colours as the PC screen showed them.
struct Rgb {
  int r, g, b;
};
inline constexpr std::array<Rgb, 16> kPcColours = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}}};
// The ANSI colour number (0..7) of each PC colour 0..7: the PC order is black, blue, green,
// cyan, red, magenta, brown, grey; the ANSI order black, red, green, yellow, blue, magenta, cyan,
// white. The bright ones (8..15) likewise.
inline constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// How long each round waits for the terminal's answers before it goes on without them.
constexpr int kProbeTimeoutMs = 250;

inline constexpr std::string_view kFirstQueries =
    "\x1b[?u"                     // kitty keyboard flags
    "\x1bP+q636f6c6f7273\x1b\\"   // XTGETTCAP "colors"
    "\x1b[>q"                     // XTVERSION
    // the 16 palette colours
    "\x1b]4;0;?\x1b\\\x1b]4;1;?\x1b\\\x1b]4;2;?\x1b\\\x1b]4;3;?\x1b\\"
    "\x1b]4;4;?\x1b\\\x1b]4;5;?\x1b\\\x1b]4;6;?\x1b\\\x1b]4;7;?\x1b\\"
    "\x1b]4;8;?\x1b\\\x1b]4;9;?\x1b\\\x1b]4;10;?\x1b\\\x1b]4;11;?\x1b\\"
    "\x1b]4;12;?\x1b\\\x1b]4;13;?\x1b\\\x1b]4;14;?\x1b\\\x1b]4;15;?\x1b\\"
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
  // OSC 4: each ANSI colour's value as the terminal wrote it ("rgb:cdcd/0000/0000"); "" unanswered
  std::array<std::string, 16> palette;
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
  void take_osc(std::string_view body);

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

// The terminal's 16 colours set to the PC's, where they can be given back as they were: on sets
// them, off puts back what the terminal had. Empty where the terminal did not tell all 16.
struct PaletteSettings {
  std::string on;
  std::string off;
};
// From the OSC 4 answers: OSC 4 ; n ; rgb:rr/gg/bb ST.
PaletteSettings palette_settings(const TerminalAnswers& answers);
// The Linux console's own, ESC ] P n rrggbb, from its colour map as GIO_CMAP reads it (red,
// green and blue of each of the 16 in ANSI order).
PaletteSettings linux_palette_settings(std::span<const uint8_t, 48> colour_map);

// How colours are sent: the 16 palette indices, the nearest of the 256-colour cube and grey ramp,
// or the PC colours' own RGB values.
enum class ColourMode { indexed16, palette256, rgb };

struct ColourHints {
  std::string_view forced = {};     // TALVEX_COLORS: "16", "256", "24bit" (or "truecolor", "rgb")
  std::string_view colorterm = {};  // COLORTERM
  std::string_view term = {};       // TERM
  std::optional<int> colours = {};  // the terminal's own answer
  std::string_view version = {};    // XTVERSION
  bool linux_console = false;
};
ColourMode colour_mode(const ColourHints& hints);
// The mode a forced text names; nullopt for a text that names none.
std::optional<ColourMode> forced_colour_mode(std::string_view text);

}  // namespace talvex::terminal
