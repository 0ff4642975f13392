#include "runtime/terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace talvex::terminal {
namespace {

// A terminal as it answers the two rounds; nullopt for a round it never answers.
struct Terminal {
  const char* name;
  std::optional<std::string> first;
  std::optional<std::string> second;
};

struct Negotiated {
  std::string on, off;
  bool tells_ctrl_keys;
  bool second_round;
  std::optional<int> colours;
};

// Runs both rounds as the backend does, each answer fed in pieces of three bytes, as reads may
// split it.
Negotiated negotiate(const Terminal& t, bool inside_tmux = false) {
  AnswerReader reader;
  auto feed = [&reader](const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); i += 3) reader.feed(std::string_view(bytes).substr(i, 3));
  };
  if (t.first) feed(*t.first);
  bool second = wants_second_round(reader.answers());
  if (second) {
    reader.next_round();
    if (t.second) feed(*t.second);
  }
  reader.finish();
  EXPECT_EQ(reader.take_keys(), "") << "an answer was taken for keys";
  KeyProtocols p = key_protocols(reader.answers(), inside_tmux);
  return {p.on, p.off, p.tells_ctrl_keys, second, reader.answers().colours};
}

TEST(TerminalProbe, EachTerminalGetsWhatItAnswersTo) {
  const std::string xterm_da = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  struct Case {
    Terminal terminal;
    Negotiated expected;
  };
  const Case cases[] = {
      {{"kitty", "\x1b[?0u\x1bP1+r636f6c6f7273=323536\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c", {}},
       {"\x1b[>1u", "\x1b[<u", true, false, 256}},
      {{"xterm", "\x1bP>|XTerm(379)\x1b\\" + xterm_da, "\x1b[>4;0m" + xterm_da},
       {"\x1b[>4;2m", "\x1b[>4;0m", true, true, {}}},
      // An operator's xterm set to modifyOtherKeys 1 gets 1 back at exit; "CSI > 4 m" is 0.
      {{"xterm modifyOtherKeys 1", xterm_da, "\x1b[>4;1m" + xterm_da},
       {"\x1b[>4;2m", "\x1b[>4;1m", true, true, {}}},
      {{"xterm reset", xterm_da, "\x1b[>4m" + xterm_da}, {"\x1b[>4;2m", "\x1b[>4;0m", true, true, {}}},
      // Asked for its extended keys; whether they come depends on its options.
      {{"tmux", "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c", "\x1b[?1;2c"},
       {"\x1b[>4;1m", "\x1b[>4;0m", false, true, {}}},
      {{"VTE: only the device attributes", "\x1b[?65;1;9c", "\x1b[?65;1;9c"}, {"", "", false, true, {}}},
      {{"XTGETTCAP refused", "\x1bP0+r636f6c6f7273\x1b\\\x1b[?62c", "\x1b[?62c"},
       {"", "", false, true, {}}},
      {{"never answers", {}, {}}, {"", "", false, false, {}}},
      // An answer that comes after the wait for the first round: no second round is asked.
      {{"answers the second round only", {}, xterm_da}, {"", "", false, false, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal.name);
    Negotiated got = negotiate(c.terminal);
    EXPECT_EQ(got.on, c.expected.on);
    EXPECT_EQ(got.off, c.expected.off);
    EXPECT_EQ(got.tells_ctrl_keys, c.expected.tells_ctrl_keys);
    EXPECT_EQ(got.second_round, c.expected.second_round);
    EXPECT_EQ(got.colours, c.expected.colours);
  }
  // The TMUX variable says tmux as well as its version answer does.
  EXPECT_EQ(negotiate({"tmux without a version", "\x1b[?1;2c", "\x1b[?1;2c"}, true).on, "\x1b[>4;1m");
}

// Keys typed while the terminal answers go on to the decoder, in order, whole.
TEST(TerminalProbe, KeysTypedMeanwhileAreKept) {
  struct Case {
    std::vector<std::string> reads;
    std::string keys;
  };
  const Case cases[] = {
      {{"a\x1b[A", "\x1b[?0u", "b\x1b[?62c"}, "a\x1b[Ab"},
      {{"\x1b[13;5", "u\x1b[?62c"}, "\x1b[13;5u"},      // Ctrl-Enter split over reads
      {{"\x1b\x1b[?62c"}, "\x1b"},                      // Esc just before the answer
      {{"\x1b[?62c\x1b"}, "\x1b"},                      // Esc at the end: held, then passed on
      {{"\x1bP"}, "\x1bP"},                             // Alt-P, at the end of the wait
      {{"x\x1bOP\x1b[?62c"}, "x\x1bOP"},                // F1
      // Longer than any answer: passed on, in one read as in several.
      {{"\x1bP1+r" + std::string(300, '3'), "\x1b\\\x1b[?62c"}, "\x1bP1+r" + std::string(300, '3') + "\x1b\\"},
  };
  for (const Case& c : cases) {
    AnswerReader reader;
    for (const std::string& r : c.reads) reader.feed(r);
    reader.finish();
    EXPECT_EQ(reader.take_keys(), c.keys);
    EXPECT_TRUE(reader.answers().fenced || c.reads.back() == "\x1bP");
  }
}

TEST(TerminalProbe, ColourModeFromTheEnvironmentAndTheAnswer) {
  using enum ColourMode;
  struct Case {
    ColourHints hints;
    ColourMode mode;
  };
  const Case cases[] = {
      {{.term = "xterm"}, indexed16},
      {{.term = "xterm-256color"}, palette256},
      {{.term = "xterm-direct"}, rgb},
      {{.colorterm = "truecolor", .term = "alacritty"}, rgb},
      {{.colorterm = "24bit", .term = "xterm"}, rgb},
      {{.term = "xterm-kitty", .colours = 256}, palette256},
      {{.term = "xterm-256color", .colours = 8}, indexed16},  // the terminal's own answer counts
      {{.term = "foot", .colours = 16777216}, rgb},
      {{.forced = "16", .colorterm = "truecolor"}, indexed16},
      {{.forced = "256", .term = "xterm"}, palette256},
      {{.forced = "truecolor", .term = "xterm"}, rgb},
      {{.forced = "lots", .term = "xterm-256color"}, palette256},  // a text naming no mode
      {{.colorterm = "truecolor", .term = "linux", .linux_console = true}, indexed16},
      {{.forced = "24bit", .term = "linux", .linux_console = true}, rgb},
      // xterm draws RGB whatever TERM and its count say.
      {{.term = "xterm", .version = "XTerm(379)"}, rgb},
      {{.term = "xterm", .colours = 8, .version = "XTerm(379)"}, rgb},
      {{.forced = "16", .term = "xterm", .version = "XTerm(379)"}, indexed16},
      {{.term = "xterm", .version = "tmux 3.3a"}, indexed16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hints.term) + " " + std::string(c.hints.colorterm) + " " +
                 std::string(c.hints.forced));
    EXPECT_EQ(colour_mode(c.hints), c.mode);
  }
}

// The palette answers of a terminal, n from 0 to 15, each with its value and ending.
std::string palette_answers(int count, const std::string& value, const char* end = "\x1b\\") {
  std::string answers;
  for (int n = 0; n < count; ++n) answers += "\x1b]4;" + std::to_string(n) + ";" + value + end;
  return answers;
}

// The PC's colours go into the terminal's palette only where it told all 16 of its own, which
// then go back as it wrote them.
TEST(TerminalProbe, PaletteSetWhereTheTerminalToldItsOwn) {
  const std::string value = "rgb:e5e5/e5e5/e5e5";
  struct Case {
    const char* what;
    std::string answers;
    bool set;
  };
  const Case cases[] = {
      {"ended by ST", palette_answers(16, value), true},
      {"ended by BEL", palette_answers(16, value, "\a"), true},
      {"one missing", palette_answers(15, value), false},
      {"none", "", false},
      {"a value that is no colour", palette_answers(16, "rgb:00/00/00;1;x"), false},
      {"a value too long", palette_answers(16, "rgb:" + std::string(40, 'f')), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnswerReader reader;
    for (size_t i = 0; i < c.answers.size(); i += 5) reader.feed(std::string_view(c.answers).substr(i, 5));
    reader.feed("\x1b[?62c");
    reader.finish();
    EXPECT_EQ(reader.take_keys(), "");
    PaletteSettings p = palette_settings(reader.answers());
    if (!c.set) {
      EXPECT_EQ(p.on, "");
      EXPECT_EQ(p.off, "");
      continue;
    }
    EXPECT_EQ(p.off, palette_answers(16, value));
    // Each ANSI colour gets the PC colour it stands for: yellow (3) brown, blue (4) the PC's blue.
    for (const char* set : {"\x1b]4;0;rgb:00/00/00\x1b\\", "\x1b]4;3;rgb:aa/55/00\x1b\\",
                            "\x1b]4;4;rgb:00/00/aa\x1b\\", "\x1b]4;6;rgb:00/aa/aa\x1b\\",
                            "\x1b]4;7;rgb:aa/aa/aa\x1b\\", "\x1b]4;9;rgb:ff/55/55\x1b\\",
                            "\x1b]4;15;rgb:ff/ff/ff\x1b\\"})
      EXPECT_NE(p.on.find(set), std::string::npos) << set;
    EXPECT_EQ(std::count(p.on.begin(), p.on.end(), '\x1b'), 32);
  }

  // The Linux console: its own sequence, and the colour map it had back.
  std::array<uint8_t, 48> map{};
  map[3 * 7] = map[3 * 7 + 1] = map[3 * 7 + 2] = 0xC0;
  PaletteSettings linux = linux_palette_settings(map);
  EXPECT_NE(linux.on.find("\x1b]P3aa5500"), std::string::npos);
  EXPECT_NE(linux.on.find("\x1b]P6" "00aaaa"), std::string::npos);
  EXPECT_NE(linux.on.find("\x1b]Pfffffff"), std::string::npos);
  EXPECT_NE(linux.off.find("\x1b]P7c0c0c0\x1b]P8000000"), std::string::npos);
  EXPECT_EQ(linux.off.size(), 16u * 10);
}

}  // namespace
}  // namespace talvex::terminal
