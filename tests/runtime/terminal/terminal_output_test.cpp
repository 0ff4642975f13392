// Terminal output: what it sends, replayed into a model terminal, must show the image; small
// changes must cost few bytes; PC colours must become the right ANSI colours.
#include "runtime/terminal/terminal_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "runtime/text/cp437.h"
#include "tests/runtime/terminal/replay_terminal.h"

namespace talvex::terminal {
namespace {

using testing::ReplayTerminal;

// PC colour of an ANSI colour number: ANSI red (1) is PC 4, ANSI blue (4) is PC 1, yellow (3)
// is brown (6), cyan (6) is PC 3; the bright ones likewise.
int pc_colour(int ansi) {
  constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (ansi & 8) | kPcOfAnsi[ansi & 7];
}

// A character a cell can hold: one of code page 437's glyphs, or now and then one beyond it.
char32_t random_char(std::mt19937& rng) {
  constexpr char32_t kBeyond[] = {U'ø', U'Ł', U'Š', U'Ω', U'Ж', U'€'};
  if (rng() % 8 == 0) return kBeyond[rng() % std::size(kBeyond)];
  return text::cp437_to_unicode(static_cast<uint8_t>(rng() % 256));
}

console::ScreenImage random_image(std::mt19937& rng) {
  console::ScreenImage image;
  for (console::Cell& c : image.cells) {
    c.ch = random_char(rng);
    c.attr = static_cast<uint8_t>(rng() % 256);
  }
  image.cursor_visible = rng() % 2;
  image.cursor_row = 1 + rng() % console::kRows;
  image.cursor_col = 1 + rng() % console::kCols;
  return image;
}

// Checks that the replayed terminal shows image at (top, left), cursor included.
void expect_shows(const ReplayTerminal& term, const console::ScreenImage& image, int top, int left) {
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
  int wrong = 0;
  for (int r = 1; r <= console::kRows; ++r) {
    for (int c = 1; c <= console::kCols; ++c) {
      const console::Cell& want = image.at(r, c);
      const ReplayTerminal::Glyph& got = term.at(top + r - 1, left + c - 1);
      bool same = got.ch == want.ch && got.fg >= 0 && got.bg >= 0 &&
                  pc_colour(got.fg) == (want.attr & 0x0F) && pc_colour(got.bg) == want.attr >> 4;
      if (!same && wrong++ < 5) ADD_FAILURE() << "cell " << r << "," << c;
    }
  }
  EXPECT_EQ(term.cursor_visible(), image.cursor_visible);
  if (image.cursor_visible) {
    EXPECT_EQ(term.cursor_row(), top + image.cursor_row - 1);
    EXPECT_EQ(term.cursor_col(), left + image.cursor_col - 1);
  }
}

// Without UTF-8 the terminal cannot show every character as it is. Checks that what the changes
// built up shows the same as the image drawn in full at once, and that only ASCII went out.
void expect_shows_in_ascii(const ReplayTerminal& term, const std::string& bytes, const console::ScreenImage& image,
                           int rows, int cols) {
  EXPECT_EQ(term.errors(), std::vector<std::string>{});
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<uint8_t>(b) < 0x80; }));
  TerminalOutput whole;
  whole.set_utf8(false);
  whole.resize(rows, cols);
  std::string full;
  whole.render(image, full);
  ReplayTerminal expected(rows, cols);
  expected.feed(full);
  int wrong = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (!(term.at(r, c) == expected.at(r, c)) && wrong++ < 5) ADD_FAILURE() << "cell " << r << "," << c;
  EXPECT_EQ(term.cursor_visible(), expected.cursor_visible());
  if (expected.cursor_visible()) {
    EXPECT_EQ(term.cursor_row(), expected.cursor_row());
    EXPECT_EQ(term.cursor_col(), expected.cursor_col());
  }
}

struct TerminalShape {
  int rows;
  int cols;
  bool linux_console;
  bool utf8 = true;
};

constexpr TerminalShape kShapes[] = {
    {25, 80, false}, {25, 80, true}, {30, 100, false}, {26, 81, true}, {25, 80, false, false}, {27, 82, true, false}};

TEST(TerminalOutput, FullRedrawAndChangesReplayToTheImage) {
  for (const TerminalShape& shape : kShapes) {
    SCOPED_TRACE(std::to_string(shape.rows) + "x" + std::to_string(shape.cols) +
                 (shape.linux_console ? " linux" : "") + (shape.utf8 ? "" : " ascii"));
    std::mt19937 rng(7);
    TerminalOutput output(shape.linux_console);
    output.set_utf8(shape.utf8);
    output.resize(shape.rows, shape.cols);
    ReplayTerminal term(shape.rows, shape.cols);
    int top = (shape.rows - console::kRows) / 2;
    int left = (shape.cols - console::kCols) / 2;
    auto check = [&](const console::ScreenImage& image, const std::string& bytes) {
      if (shape.utf8) expect_shows(term, image, top, left);
      else expect_shows_in_ascii(term, bytes, image, shape.rows, shape.cols);
    };

    console::ScreenImage image = random_image(rng);
    std::string bytes;
    output.render(image, bytes);
    term.feed(bytes);
    check(image, bytes);

    // Changes of every size: single cells, runs with gaps, colours only, whole rows.
    for (int round = 0; round < 40; ++round) {
      int changes = 1 + rng() % (round % 2 ? 3 : 200);
      for (int k = 0; k < changes; ++k) {
        console::Cell& c = image.cells[rng() % image.cells.size()];
        if (rng() % 3) c.ch = random_char(rng);
        if (rng() % 2) c.attr = static_cast<uint8_t>(rng() % 256);
      }
      image.cursor_visible = rng() % 4 != 0;
      image.cursor_col = 1 + rng() % console::kCols;
      bytes.clear();
      output.render(image, bytes);
      term.feed(bytes);
      check(image, bytes);
    }
  }
}

// A blank screen as it stands after its first frame, with bytes cleared.
struct Rendered {
  TerminalOutput output;
  console::ScreenImage image;
  std::string bytes;
  explicit Rendered(bool utf8 = true) {
    output.set_utf8(utf8);
    output.render(image, bytes);
    bytes.clear();
  }
  const std::string& render() {
    bytes.clear();
    output.render(image, bytes);
    return bytes;
  }
};

TEST(TerminalOutput, SmallChangesCostFewBytes) {
  Rendered s;
  s.image.at(5, 10).ch = 'X';
  EXPECT_EQ(s.render(), "\x1b[5;10HX");

  s.image.at(5, 12).ch = 'Y';  // one unchanged blank in between: written over, no move
  EXPECT_EQ(s.render(), " Y");

  s.image.at(5, 40).ch = 'Z';  // further along the row: a cursor forward
  EXPECT_EQ(s.render(), "\x1b[27CZ");

  // Typing in a field: the cursor stands where the character goes and moves on with it.
  s.image.cursor_visible = true;
  s.image.cursor_row = 8;
  s.image.cursor_col = 20;
  EXPECT_EQ(s.render(), "\x1b[8;20H\x1b[?25h");
  s.image.at(8, 20).ch = 'A';
  s.image.cursor_col = 21;
  EXPECT_EQ(s.render(), "A");

  EXPECT_EQ(s.render(), "");  // nothing changed, nothing sent
}

TEST(TerminalOutput, ColourCodes) {
  using enum ColourMode;
  struct ColourCase {
    bool linux_console;
    ColourMode mode;
    uint8_t attr;
    const char* sgr;
  };
  const ColourCase cases[] = {
      {false, indexed16, 0x07, "\x1b[37;40m"},  {false, indexed16, 0x1F, "\x1b[97;44m"},
      {false, indexed16, 0x4E, "\x1b[93;41m"},  {false, indexed16, 0x30, "\x1b[30;46m"},
      {false, indexed16, 0x62, "\x1b[32;43m"},  {false, indexed16, 0xF5, "\x1b[35;107m"},
      {false, indexed16, 0x9C, "\x1b[91;104m"}, {true, indexed16, 0x07, "\x1b[0;37;40m"},
      {true, indexed16, 0x1F, "\x1b[0;1;37;44m"}, {true, indexed16, 0x9E, "\x1b[0;1;5;33;44m"},
      {true, indexed16, 0xC1, "\x1b[0;5;34;41m"},
      // The PC colours themselves: light cyan on cyan, brown, the greys.
      {false, rgb, 0x3B, "\x1b[38;2;85;255;255;48;2;0;170;170m"},
      {false, rgb, 0x68, "\x1b[38;2;85;85;85;48;2;170;85;0m"},
      {false, palette256, 0x3B, "\x1b[38;5;87;48;5;37m"},
      {false, palette256, 0x07, "\x1b[38;5;248;48;5;16m"},
      {false, palette256, 0x68, "\x1b[38;5;240;48;5;130m"},
      {false, palette256, 0xF9, "\x1b[38;5;63;48;5;231m"},
      {true, rgb, 0x1F, "\x1b[38;2;255;255;255;48;2;0;0;170m"},  // forced there
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    TerminalOutput output(c.linux_console);
    output.set_colour_mode(c.mode);
    console::ScreenImage image;
    for (console::Cell& cell : image.cells) cell.attr = c.attr;
    std::string bytes;
    output.render(image, bytes);
    // The code once, then the cells of that colour without one.
    std::string row1 = std::string("\x1b[0m\x1b[2J\x1b[H") + c.sgr + std::string(console::kCols, ' ');
    EXPECT_EQ(bytes.substr(0, row1.size() + 4), row1 + "\x1b[2H");
  }

  // Each PC colour's nearest palette entry lies on the cube or the grey ramp, never 0..15.
  const int nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(nearest_256(kPcColours[i]), nearest[i]) << i;

  Rendered s;  // only the part that changes is sent
  s.image.at(1, 1).attr = 0x17;
  EXPECT_EQ(s.render(), "\x1b[H\x1b[44m ");
}

TEST(TerminalOutput, CharactersGoOutAsUtf8) {
  Rendered s;
  const std::u32string shown = U"↑√╔═ ☺⌂Aé øŁŠΩЖ€";
  for (size_t i = 0; i < shown.size(); ++i) s.image.at(3, 1 + static_cast<int>(i)).ch = shown[i];
  EXPECT_EQ(s.render(), "\x1b[3H↑√╔═ ☺⌂Aé øŁŠΩЖ€");
}

// Where the locale is not UTF-8: lines and frames in the line-drawing set (double ones single),
// the shade as its checkerboard, every other character as its ASCII letter, and the set switched
// only where it changes.
TEST(TerminalOutput, WithoutUtf8CharactersGoOutInAsciiAndTheLineDrawingSet) {
  struct Case {
    std::u32string shown;
    const char* bytes;
    bool ends_in_line_drawing;
  };
  const Case cases[] = {
      // A blank left as it was is stepped over rather than written in ASCII.
      {U"╔═╗ ║N║ ╚═╝", "\x1b(0lqk\x1b[Cx\x1b(BN\x1b(0x\x1b[Cmqj", true},
      {U"║é║", "\x1b(0x\x1b(Be\x1b(0x", true},
      {U"┌─┬┐├┼┤└┴┘│", "\x1b(0lqwktnumvjx", true},
      {U"╒╤╕╓╥╖╞╪╡╟╫╢╘╧╛╙╨╜╠╬╣╦╩", "\x1b(0lwklwktnutnumvjmvjtnuwv", true},
      {U"░░╗", "\x1b(0aak", true},
      {U"↑, ↓ √", "^, v v", false},
      {U"Aé øŁŠΩЖ€中", "Ae oLSOZE?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Rendered s(false);
    for (size_t i = 0; i < c.shown.size(); ++i) s.image.at(3, 1 + static_cast<int>(i)).ch = c.shown[i];
    EXPECT_EQ(s.render(), std::string("\x1b[3H") + c.bytes);
    s.image.at(4, 1).ch = 'z';  // a letter of ASCII after them: the set switched back for it
    EXPECT_EQ(s.render(), std::string("\x1b[4H") + (c.ends_in_line_drawing ? "\x1b(B" : "") + "z");
  }
}

TEST(TerminalOutput, SmallTerminalShowsNoticeUntilResized) {
  TerminalOutput output;
  output.resize(20, 60);
  EXPECT_FALSE(output.fits());
  console::ScreenImage image;
  image.at(1, 1).ch = 'Q';
  std::string bytes;
  output.render(image, bytes);
  ReplayTerminal small(20, 60);
  small.feed(bytes);
  EXPECT_EQ(small.errors(), std::vector<std::string>{});
  std::string first_line;
  for (int c = 0; c < 60; ++c) first_line += static_cast<char>(small.at(0, c).ch);
  EXPECT_EQ(first_line.substr(0, 47), "TALVEX needs a terminal of 80 x 25 characters. ");

  bytes.clear();
  output.render(image, bytes);
  EXPECT_EQ(bytes, "") << "the notice is sent once";

  output.resize(25, 80);
  output.render(image, bytes);
  ReplayTerminal big(25, 80);
  big.feed(bytes);
  expect_shows(big, image, 0, 0);
}

}  // namespace
}  // namespace talvex::terminal
