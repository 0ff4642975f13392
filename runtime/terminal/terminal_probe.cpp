// The start-up queries and their answers.
#include "runtime/terminal/terminal_probe.h"

#include <charconv>

namespace talvex::terminal {
namespace {

constexpr char kEsc = '\x1b';
// No answer is this long: a sequence still open here is no answer, and goes to the keys.
constexpr size_t kLongestAnswer = 256;

std::optional<int> number(std::string_view s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The text of a hex-encoded XTGETTCAP name or value ("636f6c6f7273" is "colors").
std::string from_hex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int value = 0;
    auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (ec != std::errc() || end != hex.data() + i + 2) return {};
    out += static_cast<char>(value);
  }
  return hex.size() % 2 == 0 ? out : std::string();
}

bool is_csi_final(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

void AnswerReader::feed(std::string_view bytes) {
  held_.append(bytes);
  size_t pos = 0;
  while (pos < held_.size()) {
    std::string_view rest = std::string_view(held_).substr(pos);
    if (rest[0] != kEsc) {
      keys_ += rest[0];
      ++pos;
      continue;
    }
    // Looked at only up to the longest answer, so that what is taken does not depend on how
    // the bytes were split into reads.
    size_t used = take_sequence(rest.substr(0, kLongestAnswer));
    if (used == 0) {
      if (rest.size() < kLongestAnswer) break;
      keys_ += rest[0];  // no answer after all: the bytes are keys
      used = 1;
    }
    pos += used;
  }
  held_.erase(0, pos);
}

void AnswerReader::finish() {
  keys_ += held_;
  held_.clear();
}

std::string AnswerReader::take_keys() {
  std::string keys;
  keys.swap(keys_);
  return keys;
}

// ESC [ params final, ESC P body ESC \, or ESC ] body BEL or ESC \. Anything else after ESC is a
// key: the ESC is passed on by itself and what follows is read afresh.
size_t AnswerReader::take_sequence(std::string_view s) {
  if (s.size() < 2) return 0;
  if (s[1] == '[') {
    size_t i = 2;
    while (i < s.size() && !is_csi_final(s[i])) {
      if (s[i] < 0x20 || s[i] > 0x3F) {  // not a CSI after all
        keys_ += s.substr(0, i);
        return i;
      }
      ++i;
    }
    if (i == s.size()) return 0;
    std::string_view params = s.substr(2, i - 2);
    bool answer = !params.empty() && (params[0] == '?' || params[0] == '>');
    if (answer) take_csi(params, s[i]);
    else keys_ += s.substr(0, i + 1);  // a key typed meanwhile
    return i + 1;
  }
  if (s[1] == 'P') {
    size_t end = s.find("\x1b\\", 2);
    if (end == std::string_view::npos) return 0;
    take_dcs(s.substr(2, end - 2));
    return end + 2;
  }
  if (s[1] == ']') {
    size_t end = s.find_first_of("\a\x1b", 2);
    if (end == std::string_view::npos || end + 1 == s.size()) return 0;
    if (s[end] == '\a') {
      take_osc(s.substr(2, end - 2));
      return end + 1;
    }
    if (s[end + 1] != '\\') {  // broken off by another sequence: no answer
      keys_ += s.substr(0, end);
      return end;
    }
    take_osc(s.substr(2, end - 2));
    return end + 2;
  }
  keys_ += kEsc;
  return 1;
}

// CSI ? flags u (kitty), CSI > 4 ; value m (modifyOtherKeys), CSI ? ... c (the fence). Other
// answers are dropped.
void AnswerReader::take_csi(std::string_view params, char final) {
  if (final == 'c' && params[0] == '?') {
    answers_.fenced = true;
  } else if (final == 'u' && params[0] == '?') {
    answers_.kitty_flags = number(params.substr(1)).value_or(0);
  } else if (final == 'm' && params.substr(0, 2) == ">4") {
    std::string_view value = params.substr(2);
    if (value.empty()) answers_.modify_other_keys = 0;
    else if (value[0] == ';') answers_.modify_other_keys = number(value.substr(1)).value_or(0);
  }
}

// DCS 1 + r name=value (XTGETTCAP, hex-encoded) and DCS > | text (XTVERSION).
void AnswerReader::take_dcs(std::string_view body) {
  if (body.substr(0, 2) == ">|") {
    answers_.version = std::string(body.substr(2));
  } else if (body.substr(0, 3) == "1+r") {
    std::string_view cap = body.substr(3);
    size_t eq = cap.find('=');
    if (eq == std::string_view::npos || from_hex(cap.substr(0, eq)) != "colors") return;
    if (auto n = number(from_hex(cap.substr(eq + 1)))) answers_.colours = *n;
  }
}

// 4 ; n ; value (a palette colour). The value goes back to the terminal at exit, so only a
// short one of printable characters is taken.
void AnswerReader::take_osc(std::string_view body) {
  constexpr size_t kLongestValue = 32;
  if (!body.starts_with("4;")) return;
  body.remove_prefix(2);
  size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return;
  std::optional<int> n = number(body.substr(0, semicolon));
  std::string_view value = body.substr(semicolon + 1);
  if (!n || *n < 0 || *n >= static_cast<int>(answers_.palette.size())) return;
  if (value.empty() || value.size() > kLongestValue || value == "?") return;
  for (char c : value)
    if (c <= 0x20 || c >= 0x7F || c == ';') return;
  answers_.palette[static_cast<size_t>(*n)] = std::string(value);
}

bool wants_second_round(const TerminalAnswers& answers) {
  return answers.fenced && !answers.kitty_flags;
}

// kitty: push the flag "disambiguate" and pop it at exit, which restores the flags it had.
// xterm: modifyOtherKeys level 2, then back to the level it answered. Inside tmux, which answers
// neither, ask for its extended keys (level 1, what tmux documents); whether they come depends on
// its extended-keys option, so Ctrl-Enter is not counted on there.
KeyProtocols key_protocols(const TerminalAnswers& answers, bool inside_tmux) {
  if (answers.kitty_flags) return {"\x1b[>1u", "\x1b[<u", true};
  if (answers.modify_other_keys)
    return {"\x1b[>4;2m", "\x1b[>4;" + std::to_string(*answers.modify_other_keys) + "m", true};
  if (inside_tmux || answers.version.starts_with("tmux")) return {"\x1b[>4;1m", "\x1b[>4;0m", false};
  return {};
}

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void append_hex(std::string& out, int byte) {
  out += kHexDigits[(byte >> 4) & 0xF];
  out += kHexDigits[byte & 0xF];
}

// The ANSI colour number (0..15) that shows PC colour n.
size_t ansi_of_pc(size_t n) { return (n & 8) | static_cast<size_t>(kAnsiOfPc[n & 7]); }

}  // namespace

// ST ends the strings, as the queries did.
PaletteSettings palette_settings(const TerminalAnswers& answers) {
  for (const std::string& value : answers.palette)
    if (value.empty()) return {};
  PaletteSettings settings;
  for (size_t n = 0; n < kPcColours.size(); ++n) {
    size_t ansi = ansi_of_pc(n);
    const Rgb& c = kPcColours[n];
    settings.on += "\x1b]4;" + std::to_string(ansi) + ";rgb:";
    append_hex(settings.on, c.r);
    settings.on += '/';
    append_hex(settings.on, c.g);
    settings.on += '/';
    append_hex(settings.on, c.b);
    settings.on += "\x1b\\";
  }
  for (size_t ansi = 0; ansi < answers.palette.size(); ++ansi)
    settings.off += "\x1b]4;" + std::to_string(ansi) + ";" + answers.palette[ansi] + "\x1b\\";
  return settings;
}

// ESC ] P, the colour number as one hex digit, and rrggbb: the Linux console's palette sequence,
// which has no terminator.
PaletteSettings linux_palette_settings(std::span<const uint8_t, 48> colour_map) {
  auto entry = [](std::string& out, size_t ansi, int r, int g, int b) {
    out += "\x1b]P";
    out += kHexDigits[ansi];
    append_hex(out, r);
    append_hex(out, g);
    append_hex(out, b);
  };
  PaletteSettings settings;
  for (size_t n = 0; n < kPcColours.size(); ++n) {
    const Rgb& c = kPcColours[n];
    entry(settings.on, ansi_of_pc(n), c.r, c.g, c.b);
  }
  for (size_t ansi = 0; ansi < 16; ++ansi)
    entry(settings.off, ansi, colour_map[3 * ansi], colour_map[3 * ansi + 1], colour_map[3 * ansi + 2]);
  return settings;
}

std::optional<ColourMode> forced_colour_mode(std::string_view text) {
  if (text == "16") return ColourMode::indexed16;
  if (text == "256") return ColourMode::palette256;
  if (text == "24bit" || text == "truecolor" || text == "rgb") return ColourMode::rgb;
  return std::nullopt;
}

// The operator's choice first; the Linux console keeps its own colour handling; then COLORTERM,
// xterm by its version, the terminal's own count, and what TERM names, as terminal programs
// commonly look.
ColourMode colour_mode(const ColourHints& hints) {
  if (auto forced = forced_colour_mode(hints.forced)) return *forced;
  if (hints.linux_console) return ColourMode::indexed16;
  if (hints.colorterm == "truecolor" || hints.colorterm == "24bit") return ColourMode::rgb;
  // xterm takes RGB whatever TERM and its terminfo entry say (TERM=xterm has 8 colours).
  if (hints.version.starts_with("XTerm(")) return ColourMode::rgb;
  if (hints.colours) {
    if (*hints.colours >= (1 << 24)) return ColourMode::rgb;
    return *hints.colours >= 256 ? ColourMode::palette256 : ColourMode::indexed16;
  }
  if (hints.term.ends_with("-direct")) return ColourMode::rgb;
  if (hints.term.find("256col") != std::string_view::npos) return ColourMode::palette256;
  return ColourMode::indexed16;
}

}  // namespace talvex::terminal
