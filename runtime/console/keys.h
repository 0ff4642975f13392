// Key codes: the numbers every screen procedure acts on.
// Printable characters of code page 437 are their code-page-437 code (32..254); the named keys
// below; Ctrl with a letter is 512 + the capital letter, Alt with a letter 1024 + the capital
// letter; Shift, Ctrl and Alt with F1..F10 add 512, 1024 and 1536 to the key's code; 0 is no key.
// Every other character is kCharBase + its code point: above every named key (the highest,
// Alt-F10, is 3594), so that no character can be taken for one. Fields keep only characters that
// take one cell.
#pragma once
#include <string_view>

namespace talvex::keys {

constexpr int kNone = 0;
constexpr int kEsc = 256;
constexpr int kEnter = 257;
constexpr int kBackspace = 258;
constexpr int kTab = 259;
constexpr int kHome = 261;
constexpr int kUp = 262;
constexpr int kPgUp = 263;
constexpr int kLeft = 265;
constexpr int kRight = 266;
constexpr int kEnd = 268;
constexpr int kDown = 269;
constexpr int kPgDn = 270;
constexpr int kIns = 271;
constexpr int kDel = 272;
constexpr int kShiftTab = 276;
constexpr int kCtrlEsc = 279;
constexpr int kCtrlEnter = 280;
constexpr int kCtrlPgUp = 284;
constexpr int kCtrlPgDn = 288;

constexpr int kF1 = 2049;  // F1..F10 are 2049..2058
constexpr int F(int n) { return kF1 + n - 1; }
constexpr int kShiftF = 512;  // added to an F key's code
constexpr int kCtrlF = 1024;
constexpr int kAltF = 1536;

constexpr int ctrl(char capital) { return 512 + capital; }
constexpr int alt(char capital) { return 1024 + capital; }

constexpr int kCharBase = 0x200000;  // above the highest code point, 0x10FFFF

// A character typed: one of code page 437 (32..254) or one beyond it.
constexpr bool is_printable(int key) {
  return (key >= 32 && key <= 254) || (key > kCharBase && key <= kCharBase + 0x10FFFF);
}

// The key code of a character (its code point), 0 for a control or no code point.
int char_key(char32_t u);

// The character of a printable key code.
char32_t key_char(int key);

// What a character key does to text typed before the cursor, where before is the character just
// before it (0 at the start): a character of one cell is typed as it is (Insert); a combining mark
// that composes with before becomes the composed character in its place (ReplaceBefore), so "e"
// then a combining acute accent is "é"; anything else is refused (None) with the beep.
struct Typed {
  enum Kind { None, Insert, ReplaceBefore } kind;
  char32_t ch;
};
Typed typed(int key, char32_t before);

// Whether key types the first character of text, its capital and small letter alike (a menu or
// a choice goes to the item it starts).
bool is_initial(int key, std::string_view text);

}  // namespace talvex::keys
