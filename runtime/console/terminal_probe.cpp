// The start-up queries and their answers.
#include "runtime/console/terminal_probe.h"

#include <charconv>

namespace talvex::console {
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

// ESC [ params final, or ESC P body ESC \. Anything else after ESC is a key: the ESC is passed on
// by itself and what follows is read afresh.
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

std::optional<ColourMode> forced_colour_mode(std::string_view text) {
  if (text == "16") return ColourMode::indexed16;
  if (text == "256") return ColourMode::palette256;
  if (text == "24bit" || text == "truecolor" || text == "rgb") return ColourMode::rgb;
  return std::nullopt;
}

// The operator's choice first; the Linux console keeps its own colour handling; then COLORTERM,
// the terminal's own count, and what TERM names, as terminal programs commonly look.
ColourMode colour_mode(const ColourHints& hints) {
  if (auto forced = forced_colour_mode(hints.forced)) return *forced;
  if (hints.linux_console) return ColourMode::indexed16;
  if (hints.colorterm == "truecolor" || hints.colorterm == "24bit") return ColourMode::rgb;
  if (hints.colours) {
    if (*hints.colours >= (1 << 24)) return ColourMode::rgb;
    return *hints.colours >= 256 ? ColourMode::palette256 : ColourMode::indexed16;
  }
  if (hints.term.ends_with("-direct")) return ColourMode::rgb;
  if (hints.term.find("256col") != std::string_view::npos) return ColourMode::palette256;
  return ColourMode::indexed16;
}

}  // namespace talvex::console
