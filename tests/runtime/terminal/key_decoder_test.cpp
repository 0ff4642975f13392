// The key decoder: byte strings as terminals send them, one table per protocol. Every case is
// decoded twice, in one read and byte by byte, so split sequences are covered by every table.
#include "runtime/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "runtime/console/keys.h"

namespace talvex::terminal {
namespace {

using keys::F;

struct Case {
  std::string bytes;
  std::vector<int> keys;
};

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) out += "ESC ";
    else if (c < 32 || c >= 127) out += "\\x" + std::to_string(c) + " ";
    else out += static_cast<char>(c);
  }
  return out;
}

void check(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.bytes));
    KeyDecoder whole;
    std::vector<int> got;
    whole.feed(c.bytes, got);
    whole.expire(got);
    EXPECT_EQ(got, c.keys) << "in one read";

    KeyDecoder split;
    got.clear();
    for (char b : c.bytes) split.feed(std::string_view(&b, 1), got);
    split.expire(got);
    EXPECT_EQ(got, c.keys) << "byte by byte";
  }
}

TEST(KeyDecoder, XtermVteFootKonsoleTmux) {
  const Case cases[] = {
      {"\x1b[A", {keys::kUp}},          {"\x1b[B", {keys::kDown}},
      {"\x1b[C", {keys::kRight}},       {"\x1b[D", {keys::kLeft}},
      {"\x1bOA", {keys::kUp}},          {"\x1bOD", {keys::kLeft}},
      {"\x1b[H", {keys::kHome}},        {"\x1b[F", {keys::kEnd}},
      {"\x1bOH", {keys::kHome}},        {"\x1bOF", {keys::kEnd}},
      {"\x1b[1~", {keys::kHome}},       {"\x1b[4~", {keys::kEnd}},
      {"\x1b[2~", {keys::kIns}},        {"\x1b[3~", {keys::kDel}},
      {"\x1b[5~", {keys::kPgUp}},       {"\x1b[6~", {keys::kPgDn}},
      {"\x1b[5;5~", {keys::kCtrlPgUp}}, {"\x1b[6;5~", {keys::kCtrlPgDn}},
      {"\x1b[Z", {keys::kShiftTab}},    {"\x1bOM", {keys::kEnter}},
      {"\x1bOP", {F(1)}},               {"\x1bOS", {F(4)}},
      {"\x1b[15~", {F(5)}},             {"\x1b[17~", {F(6)}},
      {"\x1b[21~", {F(10)}},            {"\x1b[1;2P", {F(1) + keys::kShiftF}},
      {"\x1b[1;5Q", {F(2) + keys::kCtrlF}}, {"\x1b[1;3R", {F(3) + keys::kAltF}},
      {"\x1b[15;2~", {F(5) + keys::kShiftF}}, {"\x1b[20;5~", {F(9) + keys::kCtrlF}},
      {"\x1b[21;3~", {F(10) + keys::kAltF}},
      // Konsole's older SS3 form with the modifier in front of the final byte.
      {"\x1bO2P", {F(1) + keys::kShiftF}}, {"\x1bO5Q", {F(2) + keys::kCtrlF}},
      // Modifiers that change nothing, and combinations without a code.
      {"\x1b[1;2A", {keys::kUp}},       {"\x1b[1;5D", {}},
      {"\x1b[1;6P", {}},                {"\x1b[3;3~", {}},
      // Application keypad.
      {"\x1bOp", {'0'}},                {"\x1bOy", {'9'}},
      {"\x1bOk", {'+'}},                {"\x1bOn", {'.'}},
      // F11, F12 and keypad 5 have no code.
      {"\x1b[23~", {}},                 {"\x1b[24~", {}},
      {"\x1b[E", {}},
  };
  check(cases);
}

TEST(KeyDecoder, LinuxConsoleAndRxvt) {
  const Case cases[] = {
      {"\x1b[[A", {F(1)}},  {"\x1b[[E", {F(5)}},  {"\x1b[[Z", {}},
      {"\x1b[25~", {F(3) + keys::kShiftF}},       {"\x1b[34~", {F(10) + keys::kShiftF}},
      {"\x1b[7~", {keys::kHome}},                 {"\x1b[8~", {keys::kEnd}},
      {"\x1b[11~", {F(1)}},                       {"\x1b[14~", {F(4)}},
      {"\x1b[5^", {keys::kCtrlPgUp}},             {"\x1b[6^", {keys::kCtrlPgDn}},
      {"\x1b[11^", {F(1) + keys::kCtrlF}},        {"\x1b[13$", {F(3) + keys::kShiftF}},
      {"\x1b[a", {keys::kUp}},                    {"\x1bOa", {}},
      {"\x1b[11@", {}},
      // st with the keypad in normal mode: Ins is CSI 4 h (its Del, CSI P, is F1 elsewhere).
      {"\x1b[4h", {keys::kIns}},                 {"\x1b[4;5h", {}},
      // Alt with a sequence: ESC in front.
      {"\x1b\x1b[A", {}},                         {"\x1b\x1b[11~", {F(1) + keys::kAltF}},
  };
  check(cases);
}

TEST(KeyDecoder, XtermModifyOtherKeys) {
  const Case cases[] = {
      {"\x1b[27;5;13~", {keys::kCtrlEnter}}, {"\x1b[27;5;27~", {keys::kCtrlEsc}},
      {"\x1b[27;2;13~", {keys::kEnter}},     {"\x1b[27;2;9~", {keys::kShiftTab}},
      {"\x1b[27;5;97~", {keys::ctrl('A')}},  {"\x1b[27;6;97~", {keys::ctrl('A')}},
      {"\x1b[27;3;120~", {keys::alt('X')}},  {"\x1b[27;7;120~", {}},
      {"\x1b[27;5;49~", {}},                 {"\x1b[27;5;8~", {keys::kBackspace}},
      {"\x1b[27;5;106~", {keys::kCtrlEnter}},  // Ctrl-J: its second binding
  };
  check(cases);
}

TEST(KeyDecoder, KittyKeyboardProtocol) {
  const Case cases[] = {
      {"\x1b[13;5u", {keys::kCtrlEnter}}, {"\x1b[27u", {keys::kEsc}},
      {"\x1b[27;5u", {keys::kCtrlEsc}},   {"\x1b[13u", {keys::kEnter}},
      {"\x1b[9;2u", {keys::kShiftTab}},   {"\x1b[127u", {keys::kBackspace}},
      {"\x1b[97;5u", {keys::ctrl('A')}},  {"\x1b[97;3u", {keys::alt('A')}},
      {"\x1b[97;2u", {'A'}},              {"\x1b[233u", {130}},
      {"\x1b[97;5:1u", {keys::ctrl('A')}},  // event type sub-parameter
      {"\x1b[97;69u", {keys::ctrl('A')}},   // Ctrl with Caps Lock on
      {"\x1b[97;9u", {}},                   // Super
      {"\x1b[97;33u", {keys::alt('A')}},    // Meta
      {"\x1b[57414u", {keys::kEnter}},    {"\x1b[57399u", {'0'}},
      {"\x1b[57413u", {'+'}},             {"\x1b[57417u", {keys::kLeft}},
      {"\x1b[57421;5u", {keys::kCtrlPgUp}}, {"\x1b[57426u", {keys::kDel}},
      {"\x1b[57441u", {}},                  // a modifier key alone
      {"\x1b[P", {F(1)}},                 {"\x1b[1;5P", {F(1) + keys::kCtrlF}},
      {"\x1b[13~", {F(3)}},               {"\x1b[13;2~", {F(3) + keys::kShiftF}},
  };
  check(cases);
}

TEST(KeyDecoder, ControlBytesAndText) {
  const Case cases[] = {
      {"\x01", {keys::ctrl('A')}}, {"\x03", {keys::ctrl('C')}}, {"\x1a", {keys::ctrl('Z')}},
      {"\t", {keys::kTab}},        {"\r", {keys::kEnter}},      {"\n", {keys::kCtrlEnter}},
      {"\x08", {keys::kBackspace}}, {"\x7f", {keys::kBackspace}},
      {std::string(1, '\0'), {}},  {"\x1c", {}},               {"\x1f", {}},
      {"a", {'a'}},                {"~", {'~'}},                {" ", {' '}},
      {"?", {'?'}},                {"\xc3\xa9", {130}},         {"\xc3\xbc", {129}},
      {"\xe2\x88\x9a", {251}},     {"\xe2\x95\x94", {201}},
      {"\xe2\x82\xac", {keys::kCharBase + 0x20AC}},     // the euro sign: beyond code page 437
      {"\xf0\x9f\x98\x80", {keys::kCharBase + 0x1F600}},  // an emoji: a key a field refuses
      {"\xe2\x86\x91", {keys::kCharBase + 0x2191}},     // an arrow glyph, whose code is a control code
      {"\xee\x80\x80", {}},                           // private use, where kitty numbers its keys
      {"\xff", {}},                {"\xc3(", {'('}},            {"\x80", {}},
      {"\x1b" "a", {keys::alt('A')}}, {"\x1bX", {keys::alt('X')}},
      {"\x1b" "1", {}},             {"\x1b\xc3\xa9", {}},        {"\x1b\r", {}},
      {"ab\x1b[Ac", {'a', 'b', keys::kUp, 'c'}},
  };
  check(cases);
}

TEST(KeyDecoder, SecondBindings) {
  const Case cases[] = {
      {"\n", {keys::kCtrlEnter}},      {"\x11", {keys::kCtrlEsc}},
      {"\x14", {keys::kCtrlPgUp}},     {"\x05", {keys::kCtrlPgDn}},
      {"\x06" "1", {F(1)}},            {"\x06" "0", {F(10)}},
      {"\x06s2", {F(2) + keys::kShiftF}}, {"\x06" "C5", {F(5) + keys::kCtrlF}},
      {"\x06" "a9", {F(9) + keys::kAltF}},
      {"\x1b[102;5u" "7", {F(7)}},     // Ctrl-F arriving as a kitty sequence
      {"\x06x", {'x'}},                {"\x06s" "x", {'x'}},
      {"\x06ss", {'s'}},               {"\x06\x1b[A", {keys::kUp}},
      {"\x06\x06" "3", {F(3)}},        {"\x06\x1b[27u" "4", {'4'}},
  };
  check(cases);
}

// Sequences that name no key are swallowed whole; nothing of them shows up as characters.
TEST(KeyDecoder, UnknownSequencesAreSwallowed) {
  const Case cases[] = {
      {"\x1b[?1u", {}},         {"\x1b[?62;c", {}},     {"\x1b[200~", {}},
      {"\x1b[<0;10;5M", {}},    {"\x1b[1;2;3X", {}},    {"\x1b[99~", {}},
      {"\x1b[1 q", {}},         {"\x1b[9999999999u", {}}, {"\x1bOz", {}},
      {"\x1b[1;5Ax", {'x'}},    {"\x1b[12;9~y", {'y'}},
      // A sequence broken off by a new one, or by a key.
      {"\x1b[1\x1b[B", {keys::kDown}}, {"\x1b[1;\r", {keys::kEnter}},
      // Answers to the start-up queries that come after their wait: device control strings
      // too, where Alt-P with the text after it would have typed the answer into a field.
      {"\x1b[>4;0m", {}},        {"\x1bP>|XTerm(379)\x1b\\a", {'a'}},
      {"\x1bP1+r636f6c6f7273=323536\x1b\\", {}}, {"\x1bP0+r\x1b\\", {}},
      {"\x1bPx", {keys::alt('P'), 'x'}},
      // Palette colours, ended by ST or BEL; one broken off by a key sequence.
      {"\x1b]4;1;rgb:cdcd/0000/0000\x1b\\b", {'b'}}, {"\x1b]4;15;rgb:ff/ff/ff\ac", {'c'}},
      {"\x1b]4;3;rgb\x1b[A", {keys::kUp}},
  };
  check(cases);
}

// A lone ESC waits for the timeout; what is held when it expires is taken as it stands.
TEST(KeyDecoder, EscapeTimeout) {
  const Case cases[] = {
      {"\x1b", {keys::kEsc}},                 {"\x1b\x1b", {keys::kEsc, keys::kEsc}},
      {"\x1bO", {keys::alt('O')}},            {"\x1b[", {}},
      {"\x1b[1;5", {}},                       {"\xc3", {}},
  };
  check(cases);

  KeyDecoder d;
  std::vector<int> got;
  d.feed("\x1b", got);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(d.waiting());
  d.feed("[A", got);  // the rest of the sequence in a later read, before the timeout
  EXPECT_EQ(got, std::vector<int>{keys::kUp});
  EXPECT_FALSE(d.waiting());

  got.clear();
  d.feed("\x1b", got);
  d.expire(got);
  d.feed("[A", got);  // after the timeout: Esc, then plain characters
  EXPECT_EQ(got, (std::vector<int>{keys::kEsc, '[', 'A'}));

  // A sequence that never ends is taken as it stands once it holds more than any terminal sends,
  // instead of being held and scanned again at every read: the same keys whether it comes in
  // one read or byte by byte, nothing held after it, and what follows decodes as usual.
  std::string endless = "\x1b[" + std::string(10 * kMaxHeld, '1');
  KeyDecoder whole, bytewise;
  std::vector<int> at_once, one_by_one;
  whole.feed(endless, at_once);
  for (char c : endless) bytewise.feed(std::string_view(&c, 1), one_by_one);
  EXPECT_EQ(at_once, one_by_one);
  EXPECT_FALSE(whole.waiting());
  EXPECT_FALSE(bytewise.waiting());
  at_once.clear();
  whole.feed("\x1b[A", at_once);
  EXPECT_EQ(at_once, std::vector<int>{keys::kUp});

  got.clear();
  d.feed("\x06", got);  // the F-key binding waits for no timeout
  EXPECT_FALSE(d.waiting());
  d.expire(got);
  d.feed("2", got);
  EXPECT_EQ(got, std::vector<int>{F(2)});
}

}  // namespace
}  // namespace talvex::terminal
