// The key decoder: a parser per sequence family, each returning (key, modifiers) and the number
// of bytes it used, over tables of the key numbers and final bytes terminals send; then the
// modifier folding and the second bindings.
#include "runtime/terminal/key_decoder.h"

#include <algorithm>
#include <span>

#include "runtime/console/keys.h"
#include "runtime/text/cp437.h"

namespace talvex::terminal {
namespace {

using keys::F;

constexpr char kEscByte = 0x1B;

// The modifiers of an event, the first three of the same value as their bits in the encodings
// (kModifierBits); Meta is taken as Alt, Super and Hyper make the key one that has no code.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kOther = 8;

// A key with its modifiers, before folding; key 0 is input that names no key (swallowed).
struct Event {
  int key = 0;
  int mods = 0;
};

// One parse step: bytes used and the event; used 0 means the sequence is unfinished.
struct Step {
  size_t used = 0;
  Event event;
};

struct NumberedKey {
  int number;
  int key;
  int mods = 0;
};

// CSI n ~ (also the rxvt finals ^ $ @, which imply Ctrl, Shift, Ctrl+Shift).
constexpr NumberedKey kTildeKeys[] = {
    {1, keys::kHome}, {2, keys::kIns}, {3, keys::kDel}, {4, keys::kEnd},
    {5, keys::kPgUp}, {6, keys::kPgDn}, {7, keys::kHome}, {8, keys::kEnd},
    {11, F(1)}, {12, F(2)}, {13, F(3)}, {14, F(4)}, {15, F(5)},
    {17, F(6)}, {18, F(7)}, {19, F(8)}, {20, F(9)}, {21, F(10)},
    // Shift-F3..F10 of the Linux console and rxvt. Their Shift-F1 and Shift-F2 (23~, 24~) are
    // F11 and F12 everywhere else, keys without a code, so those stay unmapped.
    {25, F(3), kShift}, {26, F(4), kShift}, {28, F(5), kShift}, {29, F(6), kShift},
    {31, F(7), kShift}, {32, F(8), kShift}, {33, F(9), kShift}, {34, F(10), kShift}};

// Final bytes of CSI sequences (CSI X, CSI 1;m X).
constexpr NumberedKey kCsiFinals[] = {
    {'A', keys::kUp}, {'B', keys::kDown}, {'C', keys::kRight}, {'D', keys::kLeft},
    {'H', keys::kHome}, {'F', keys::kEnd}, {'P', F(1)}, {'Q', F(2)}, {'R', F(3)}, {'S', F(4)},
    {'Z', keys::kShiftTab},
    // rxvt: Shift with the arrows
    {'a', keys::kUp, kShift}, {'b', keys::kDown, kShift}, {'c', keys::kRight, kShift},
    {'d', keys::kLeft, kShift}};

// Final bytes of SS3 sequences: cursor and F1..F4 in application mode, the application keypad.
constexpr NumberedKey kSs3Finals[] = {
    {'A', keys::kUp}, {'B', keys::kDown}, {'C', keys::kRight}, {'D', keys::kLeft},
    {'H', keys::kHome}, {'F', keys::kEnd}, {'P', F(1)}, {'Q', F(2)}, {'R', F(3)}, {'S', F(4)},
    {'M', keys::kEnter}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'},
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'},
    {'w', '7'}, {'x', '8'}, {'y', '9'}, {'X', '='},
    // rxvt: Ctrl with the arrows
    {'a', keys::kUp, kCtrl}, {'b', keys::kDown, kCtrl}, {'c', keys::kRight, kCtrl},
    {'d', keys::kLeft, kCtrl}};

// The Linux console's F1..F5: CSI [ A .. CSI [ E.
constexpr NumberedKey kLinuxConsoleFinals[] = {
    {'A', F(1)}, {'B', F(2)}, {'C', F(3)}, {'D', F(4)}, {'E', F(5)}};

// Key numbers of CSI k u (kitty) and CSI 27;m;k ~ (modifyOtherKeys) that are not characters:
// the C0 keys and kitty's numbers for the keypad.
constexpr NumberedKey kCodepointKeys[] = {
    {8, keys::kBackspace}, {9, keys::kTab}, {13, keys::kEnter}, {27, keys::kEsc},
    {127, keys::kBackspace},
    {57399, '0'}, {57400, '1'}, {57401, '2'}, {57402, '3'}, {57403, '4'}, {57404, '5'},
    {57405, '6'}, {57406, '7'}, {57407, '8'}, {57408, '9'}, {57409, '.'}, {57410, '/'},
    {57411, '*'}, {57412, '-'}, {57413, '+'}, {57414, keys::kEnter}, {57415, '='},
    {57416, ','}, {57417, keys::kLeft}, {57418, keys::kRight}, {57419, keys::kUp},
    {57420, keys::kDown}, {57421, keys::kPgUp}, {57422, keys::kPgDn}, {57423, keys::kHome},
    {57424, keys::kEnd}, {57425, keys::kIns}, {57426, keys::kDel}};

// The second bindings: control letters that stand for keys some terminals cannot send.
// Ctrl-F starts the F-key binding, handled in KeyDecoder::bind.
constexpr NumberedKey kSecondBindings[] = {
    {keys::ctrl('J'), keys::kCtrlEnter},  // a raw LF
    {keys::ctrl('Q'), keys::kCtrlEsc},
    {keys::ctrl('T'), keys::kCtrlPgUp},
    {keys::ctrl('E'), keys::kCtrlPgDn}};

Event lookup(std::span<const NumberedKey> table, int number) {
  auto it = std::find_if(table.begin(), table.end(),
                         [number](const NumberedKey& k) { return k.number == number; });
  return it == table.end() ? Event{} : Event{it->key, it->mods};
}

// The bits of a modifier parameter: xterm's (CSI 1;m A, CSI n;m ~, SS3 m P, and CSI 27;m;k ~ of
// modifyOtherKeys) and the kitty keyboard protocol's CSI k;m u alike carry m = 1 + bits, Shift 1,
// Alt 2, Ctrl 4, Super 8, Hyper 16, Meta 32, Caps Lock 64, Num Lock 128. Each bit with what it
// makes of the key; the lock bits are not here and so are ignored.
struct ModifierBit {
  int bit;
  int mods;
};
constexpr ModifierBit kModifierBits[] = {
    {1, kShift}, {2, kAlt}, {4, kCtrl}, {8, kOther}, {16, kOther}, {32, kAlt}};

int modifiers(int param) {
  int bits = param > 1 ? param - 1 : 0;
  int mods = 0;
  for (const ModifierBit& b : kModifierBits)
    if (bits & b.bit) mods |= b.mods;
  return mods;
}

Event codepoint_event(int codepoint, int mods) {
  Event e = lookup(kCodepointKeys, codepoint);
  if (e.key == 0 && codepoint > 0 && codepoint <= 0x10FFFF)
    e.key = keys::char_key(static_cast<char32_t>(codepoint));
  e.mods |= mods;
  return e;
}

// A single byte outside any sequence.
Event byte_event(uint8_t b) {
  switch (b) {
    case 8:
    case 127: return {keys::kBackspace};
    case 9: return {keys::kTab};
    case 13: return {keys::kEnter};
    default: break;
  }
  if (b >= 1 && b <= 26) return {'A' + b - 1, kCtrl};  // LF (10) is Ctrl-J
  if (b >= 32 && b < 127) return {b};
  return {};
}

// The numeric fields of CSI parameters ("1;5", "97;5:1"): sub-parameters after ':' are dropped,
// empty fields are 0. False when the parameters hold anything else (private markers, ...).
bool parse_params(std::string_view s, std::vector<int>& fields) {
  fields.assign(1, 0);
  bool sub = false;
  for (char c : s) {
    if (c == ';') {
      fields.push_back(0);
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9') {
      if (!sub) fields.back() = std::min(fields.back() * 10 + (c - '0'), 0x10FFFF + 1);
    } else {
      return false;
    }
  }
  return true;
}

// A complete CSI sequence from its parameter bytes and final byte.
Event csi_event(std::string_view params, char final) {
  std::vector<int> p;
  if (!parse_params(params, p)) return {};
  int mods = modifiers(p.size() > 1 ? p[1] : 1);
  Event e;
  switch (final) {
    case 'u': return codepoint_event(p[0], mods);
    case '~':
      // modifyOtherKeys: CSI 27 ; m ; k ~
      if (p[0] == 27 && p.size() >= 3) return codepoint_event(p[2], mods);
      e = lookup(kTildeKeys, p[0]);
      break;
    case '^': e = lookup(kTildeKeys, p[0]); mods |= kCtrl; break;
    case '$': e = lookup(kTildeKeys, p[0]); mods |= kShift; break;
    case '@': e = lookup(kTildeKeys, p[0]); mods |= kCtrl | kShift; break;
    // st sends Ins as CSI 4 h while the keypad is not in application mode.
    case 'h': e = p.size() == 1 && p[0] == 4 ? Event{keys::kIns} : Event{}; break;
    default: e = lookup(kCsiFinals, final); break;
  }
  e.mods |= mods;
  return e;
}

bool is_param_byte(char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate_byte(char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7E; }

// Where an unfinished sequence stands when no more bytes will come: swallowed whole.
Step unfinished(std::string_view s, bool complete) {
  return complete ? Step{s.size(), {}} : Step{};
}

// ESC [ ... : s starts with the two bytes.
Step parse_csi(std::string_view s, bool complete) {
  if (s.size() > 2 && s[2] == '[') {  // Linux console F1..F5
    if (s.size() == 3) return unfinished(s, complete);
    return {4, lookup(kLinuxConsoleFinals, s[3])};
  }
  size_t i = 2;
  while (i < s.size() && is_param_byte(s[i])) ++i;
  size_t params_end = i;
  // rxvt ends its Shift forms with '$', an intermediate byte elsewhere: taken as final here.
  if (i < s.size() && s[i] == '$') return {i + 1, csi_event(s.substr(2, i - 2), '$')};
  while (i < s.size() && is_intermediate_byte(s[i])) ++i;
  if (i == s.size()) return unfinished(s, complete);
  // A byte that cannot be part of the sequence breaks it off: what came is dropped and that byte
  // decoded afresh (it may start the next sequence).
  if (!is_final_byte(s[i])) return {i, {}};
  if (i != params_end) return {i + 1, {}};  // intermediates: no key sequence has them
  return {i + 1, csi_event(s.substr(2, params_end - 2), s[i])};
}

// ESC O ... (SS3): the final byte, with a modifier digit in front in some older terminals.
Step parse_ss3(std::string_view s, bool complete) {
  size_t i = 2;
  while (i < s.size() && is_param_byte(s[i])) ++i;
  if (i == s.size()) {
    if (i == 2 && complete) return {2, {'O', kAlt}};  // Alt-O, not the start of a sequence
    return unfinished(s, complete);
  }
  if (!is_final_byte(s[i])) return {i, {}};
  std::vector<int> p;
  if (!parse_params(s.substr(2, i - 2), p)) return {i + 1, {}};
  Event e = lookup(kSs3Finals, s[i]);
  e.mods |= modifiers(p.back());
  return {i + 1, e};
}

// One UTF-8 encoded character, as its key code.
Step parse_utf8(std::string_view s, bool complete) {
  auto b = static_cast<uint8_t>(s[0]);
  int extra = static_cast<int>(text::utf8_sequence_bytes(b)) - 1;  // b is no ASCII: never 0
  if (extra < 0) return {1, {}};
  char32_t u = b & (0x3F >> extra);
  for (size_t k = 1; k <= static_cast<size_t>(extra); ++k) {
    if (k >= s.size()) return unfinished(s, complete);
    auto c = static_cast<uint8_t>(s[k]);
    if ((c & 0xC0) != 0x80) return {k, {}};  // broken: drop it, decode c afresh
    u = (u << 6) | (c & 0x3F);
  }
  return {static_cast<size_t>(extra) + 1, {keys::char_key(u)}};
}

Step parse(std::string_view s, bool complete);

// A device control string the terminal sends in answer to a query (ESC P, a digit or one of
// > ! + $ = |, text, ESC \), one that comes after its wait at start: swallowed whole. ESC P
// followed by anything else, or by nothing in time, is Alt-P.
Step parse_device_string(std::string_view s, bool complete) {
  if (s.size() == 2) return complete ? Step{2, {'P', kAlt}} : Step{};
  if (std::string_view("0123456789>!+$=|").find(s[2]) == std::string_view::npos) return {2, {'P', kAlt}};
  size_t end = s.find("\x1b\\", 2);
  return end == std::string_view::npos ? unfinished(s, complete) : Step{end + 2, {}};
}

// An operating system command the terminal sends in answer to a query (ESC ], a digit, text, BEL
// or ESC \: a palette colour), one that comes after its wait at start: swallowed whole. ESC ]
// followed by anything else is Alt with that key.
Step parse_os_command(std::string_view s, bool complete) {
  size_t end = s.find_first_of("\a\x1b", 2);
  if (end == std::string_view::npos || (s[end] == kEscByte && end + 1 == s.size())) return unfinished(s, complete);
  if (s[end] == '\a') return {end + 1, {}};
  return s[end + 1] == '\\' ? Step{end + 2, {}} : Step{end, {}};
}

// ESC followed by something: a sequence, or Alt with the next key.
Step parse_escape(std::string_view s, bool complete) {
  if (s.size() == 1) return complete ? Step{1, {keys::kEsc}} : Step{};
  if (s[1] == '[') return parse_csi(s, complete);
  if (s[1] == 'P') return parse_device_string(s, complete);
  if (s[1] == ']') {
    if (s.size() == 2 && !complete) return {};  // the answer's rest may be on its way
    if (s.size() > 2 && s[2] >= '0' && s[2] <= '9') return parse_os_command(s, complete);
  }
  if (s[1] == 'O') return parse_ss3(s, complete);
  if (s[1] == kEscByte) {
    // ESC ESC [ / ESC ESC O: a sequence with Alt (rxvt); otherwise the first ESC is Esc.
    if (s.size() == 2) return complete ? Step{1, {keys::kEsc}} : Step{};
    if (s[2] != '[' && s[2] != 'O') return {1, {keys::kEsc}};
  }
  Step inner = parse(s.substr(1), complete);
  if (inner.used == 0) return inner;
  return {inner.used + 1, {inner.event.key, inner.event.mods | kAlt}};
}

// The next key at the start of s (not empty). With complete, no more bytes will follow, so an
// unfinished sequence is taken as it stands; otherwise it waits (used 0).
Step parse(std::string_view s, bool complete) {
  auto b = static_cast<uint8_t>(s[0]);
  if (b == kEscByte) return parse_escape(s, complete);
  if (b >= 0x80) return parse_utf8(s, complete);
  return {1, byte_event(b)};
}

bool is_letter(int key) { return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'); }

// What an F key's code gets added with one modifier; with more than one it is no key.
struct FKeyModifier {
  int mods;
  int offset;
};
constexpr FKeyModifier kFKeyModifiers[] = {
    {kShift, keys::kShiftF}, {kCtrl, keys::kCtrlF}, {kAlt, keys::kAltF}};

// The other keys that have a code of their own with a modifier.
struct ModifiedKey {
  int key;
  int mods;
  int code;
};
constexpr ModifiedKey kModifiedKeys[] = {
    {keys::kTab, kShift, keys::kShiftTab},     {keys::kEnter, kCtrl, keys::kCtrlEnter},
    {keys::kEsc, kCtrl, keys::kCtrlEsc},       {keys::kPgUp, kCtrl, keys::kCtrlPgUp},
    {keys::kPgDn, kCtrl, keys::kCtrlPgDn},     {keys::kBackspace, kCtrl, keys::kBackspace}};

// The key code of a key with modifiers: the combinations that have a code get it (the tables
// above; a letter with Ctrl or Alt, in capitals), Shift with a key it changes nothing for (a
// cursor key) is dropped, the rest is no key.
int fold(Event e) {
  int key = e.key;
  int m = e.mods;
  if (key == 0 || (m & kOther)) return 0;
  if (m == 0) return key;
  if (key >= F(1) && key <= F(10)) {
    for (const FKeyModifier& f : kFKeyModifiers)
      if (f.mods == m) return key + f.offset;
    return 0;
  }
  if (is_letter(key)) {
    char capital = static_cast<char>(key & ~0x20);
    if ((m & kCtrl) && (m & kAlt)) return 0;
    if (m & kCtrl) return keys::ctrl(capital);
    if (m & kAlt) return keys::alt(capital);
    return capital;
  }
  for (const ModifiedKey& k : kModifiedKeys)
    if (k.key == key && k.mods == m) return k.code;
  return m == kShift ? key : 0;
}

// The modifier letter after Ctrl-F: S, C or A for Shift, Ctrl, Alt; -1 for another key.
int f_key_offset(int key) {
  switch (key) {
    case 's': case 'S': return keys::kShiftF;
    case 'c': case 'C': return keys::kCtrlF;
    case 'a': case 'A': return keys::kAltF;
    default: return -1;
  }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<int>& out) {
  pending_.append(bytes);
  decode(false, out);
}

void KeyDecoder::expire(std::vector<int>& out) { decode(true, out); }

void KeyDecoder::decode(bool complete, std::vector<int>& out) {
  std::string_view rest = pending_;
  size_t pos = 0;
  while (pos < rest.size()) {
    // No terminal sends a sequence longer than kMaxHeld bytes: one still unfinished there is
    // taken as it stands at that length, however the bytes were split into reads, instead of
    // being held and scanned again at every read.
    std::string_view view = rest.substr(pos, kMaxHeld);
    Step step = parse(view, complete);
    if (step.used == 0 && view.size() == kMaxHeld) step = parse(view, true);
    if (step.used == 0) break;
    pos += step.used;
    bind(fold(step.event), out);
  }
  pending_.erase(0, pos);
}

// Ctrl-F, then optionally S, C or A, then a digit 1..9 or 0 gives F1..F10 (Shift-, Ctrl-,
// Alt-F1..F10). Another key in between abandons the binding and counts as itself; Esc only
// abandons it.
void KeyDecoder::bind(int key, std::vector<int>& out) {
  if (key == 0) return;
  if (f_prefix_) {
    if (key >= '0' && key <= '9') {
      out.push_back(F(key == '0' ? 10 : key - '0') + f_offset_);
      f_prefix_ = false;
      f_offset_ = 0;
      return;
    }
    int offset = f_offset_ == 0 ? f_key_offset(key) : -1;
    if (offset > 0) {
      f_offset_ = offset;
      return;
    }
    f_prefix_ = false;
    f_offset_ = 0;
    if (key == keys::kEsc) return;
  }
  if (key == keys::ctrl('F')) {
    f_prefix_ = true;
    return;
  }
  Event bound = lookup(kSecondBindings, key);
  out.push_back(bound.key != 0 ? bound.key : key);
}

}  // namespace talvex::terminal
