// Key codes: the numbers every screen procedure acts on.
// Printable characters are their code-page-437 code (32..254); the named keys below; Ctrl with a
// letter is 512 + the capital letter, Alt with a letter 1024 + the capital letter; Shift, Ctrl and
// Alt with F1..F10 add 512, 1024 and 1536 to the key's code; 0 is no key.
#pragma once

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

constexpr bool is_printable(int key) { return key >= 32 && key <= 254; }

}  // namespace talvex::keys
