/*
 * Turns the lines of a settings text into a StationConfig, gathering faults as text rather than
 * stopping at the first. Control runs from station_config to read_config, which loads the file, to
 * parse_config, which cuts it into lines; parse_setting then finds each name in kSettings and
 * calls its store function. A store function returns an empty string when it has stored the value,
 * and otherwise the words that end up in the fault. with_server then lays the option or the
 * environment over the result. Lines quoted in faults go through masked_conninfo first, since they
 * may hold a password.
 */
#include "runtime/config/station_config.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace talvex::config {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr size_t kMaxFileSize = 1 << 20;
constexpr int kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

std::string_view trim_blanks(std::string_view s) {
  size_t from = s.find_first_not_of(kBlanks);
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(kBlanks) - from + 1);
}

// The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there, and
// so count as below 0x20.
bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A tab counts here, so one inside a value is refused, although tabs around a value are trimmed
// off beforehand.
bool has_control(std::string_view s) {
  for (char c : s)
    if (is_control(c)) return true;
  return false;
}

// The whole of s as a number of digits, nothing when it is anything else or beyond an int.
std::optional<int> whole_number(std::string_view s) {
  int n = 0;
  // from_chars takes a leading minus, so the first character is checked here: -5 is no number,
  // while 007 is 7.
  if (s.empty() || s[0] < '0' || s[0] > '9') return {};
  auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), n);
  // Both tests are needed: 12x parses as 12 but stops short of the end, and 99999999999 is read to
  // its end but out of range.
  if (err != std::errc() || end != s.data() + s.size()) return {};
  return n;
}

// A line as the faults show it: its passwords masked, control characters as \xHH.
std::string shown(std::string_view line) {
  // Masking comes before escaping, because masked_conninfo looks for blanks: a tab already written
  // as \x09 would no longer mark the start of a password keyword.
  std::string out;
  for (char c : masked_conninfo(line)) {
    if (!is_control(c)) {
      out += c;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

// Checks value for a setting and stores it; returns what is wrong, or empty.
using Store = std::string (*)(std::string_view value, StationConfig& c);

std::string store_text(std::string_view value, std::optional<std::string>& to, const char* needs) {
  if (value.empty()) return needs;
  if (has_control(value)) return "holds a control character";
  to = std::string(value);
  return {};
}

std::string store_server(std::string_view value, StationConfig& c) {
  if (std::string fault = server_fault(value); !fault.empty()) return fault;
  c.server = std::string(value);
  return {};
}

std::string store_rig_model(std::string_view value, StationConfig& c) {
  std::optional<int> n = whole_number(value);
  if (!n || *n < 1) return "must be a Hamlib model number, a whole number from 1 up";
  c.rig_model = n;
  return {};
}

// A serial device, or host:port when it has a colon and no slash.
std::string store_rig_port(std::string_view value, StationConfig& c) {
  if (!value.empty() && value.find(':') != std::string_view::npos && value.find('/') == std::string_view::npos) {
    // The last colon parts host from port, so a host may hold colons itself: ::1:4532 gives port
    // 4532. A device path with a colon has a slash too and never gets here.
    size_t colon = value.rfind(':');
    std::optional<int> port = whole_number(value.substr(colon + 1));
    if (colon == 0 || !port || *port < 1 || *port > 65535)
      return "must be a serial device or host:port, the port from 1 to 65535";
  }
  return store_text(value, c.rig_port, "needs a serial device (/dev/ttyUSB0) or host:port of a rigctld");
}

std::string store_rig_speed(std::string_view value, StationConfig& c) {
  std::optional<int> n = whole_number(value);
  // An empty n equals no rate, so text that is not a number falls through to the same message.
  for (int rate : kBaudRates)
    if (n == rate) {
      c.rig_speed = n;
      return {};
    }
  return "must be one of 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 (baud)";
}

std::string store_backup_dir(std::string_view value, StationConfig& c) {
  return store_text(value, c.backup_dir, "needs a directory");
}

std::string store_backup_keep(std::string_view value, StationConfig& c) {
  std::optional<int> n = whole_number(value);
  if (!n) return "must be a whole number from 0 up (0: no backup at exit)";
  c.backup_keep = n;
  return {};
}

struct Setting {
  std::string_view name;
  Store store;
};
// A setting's place here is also its place in parse_setting's seen array. A new setting needs its
// name in kKnownNames as well, which is plain text for the fault.
constexpr Setting kSettings[] = {
    {"server", store_server},         {"rig_model", store_rig_model},   {"rig_port", store_rig_port},
    {"rig_speed", store_rig_speed},   {"backup_dir", store_backup_dir}, {"backup_keep", store_backup_keep},
};
constexpr const char* kKnownNames = "server, rig_model, rig_port, rig_speed, backup_dir, backup_keep";

// What is wrong with one setting's line, or empty; seen holds the line each name was first on.
std::string parse_setting(std::string_view line, int number, int (&seen)[std::size(kSettings)], StationConfig& c) {
  // The first '=' divides the line, so a value may hold more of them: server = host=db user=me
  // gives the name server and the value host=db user=me.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return "no '=': a setting is name = value";
  std::string_view name = trim_blanks(line.substr(0, eq)), value = trim_blanks(line.substr(eq + 1));
  if (name.empty()) return "no name before '='";
  for (size_t i = 0; i < std::size(kSettings); ++i) {
    if (kSettings[i].name != name) continue;
    if (seen[i]) return std::string(name) + " is set already on line " + std::to_string(seen[i]);
    // Marked before the value is checked, so a second line of the same name is a duplicate even
    // when the first was refused. Line numbers start at 1, which leaves 0 to mean not seen.
    seen[i] = number;
    std::string fault = kSettings[i].store(value, c);
    if (fault.empty()) {
      if (name == "server") c.server_from = std::string(kFileName) + " line " + std::to_string(number);
      return {};
    }
    // A '#' after a value is part of it, which is often what made it wrong.
    if (value.find('#') != std::string_view::npos) fault += " (a # starts a comment only at the start of a line)";
    return std::string(name) + " " + fault;
  }
  return "unknown name " + shown(name) + " (the names are " + kKnownNames + ")";
}

// The length of the unquoted or single-quoted conninfo value at s[from]; in a URI's parameters
// an '&' ends it too.
size_t conninfo_value_length(std::string_view s, size_t from, bool uri) {
  size_t i = from;
  if (i < s.size() && s[i] == '\'') {
    // A backslash skips the character after it, so \' does not end the value. That skip, or a
    // missing closing quote, can carry i past the end, hence the min below.
    for (++i; i < s.size() && s[i] != '\''; ++i)
      if (s[i] == '\\') ++i;
    return std::min(i + 1, s.size()) - from;
  }
  while (i < s.size() && s[i] != ' ' && s[i] != '\t' && !(uri && s[i] == '&')) ++i;
  return i - from;
}

// Setting bit 0x20 turns an ASCII capital into its small letter, so word must be in small letters.
// at must not exceed s.size(), or the subtraction wraps.
bool starts_with_nocase(std::string_view s, size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((s[at + i] | 0x20) != word[i]) return false;
  return true;
}

}  // namespace

// Settings that parsed are in config even when others failed, so a caller has to look at ok()
// before using it.
ConfigResult parse_config(std::string_view text, std::string_view file) {
  ConfigResult r;
  int seen[std::size(kSettings)] = {};
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines and comments are skipped, so that the number in a fault is the
    // line's place in the file.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string_view content = trim_blanks(line);
    if (content.empty() || content[0] == '#') continue;
    if (std::string fault = parse_setting(content, number, seen, r.config); !fault.empty())
      r.errors.push_back(std::string(file) + " line " + std::to_string(number) + " (" + shown(content) + "): " + fault);
  }
  return r;
}

ConfigResult read_config(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(path, ec);
  // Only a missing file counts as no settings; one that exists but cannot be opened is reported
  // below.
  if (st.type() == std::filesystem::file_type::not_found) return {};
  std::string name = path.string();
  if (std::filesystem::is_directory(st)) return {{}, {name + ": is a directory"}};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {{}, {name + ": " + std::strerror(errno)}};
  std::string text;
  char buf[4096];
  // The last read usually comes up short and fails the stream while still delivering bytes; gcount
  // keeps that tail.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileSize) return {{}, {name + ": over 1 MiB, no configuration file"}};
  }
  // The loop ends on a failed read either way; bad() tells a read error from the plain end of the
  // file.
  if (in.bad()) return {{}, {name + ": could not be read"}};
  return parse_config(text, name);
}

std::string server_fault(std::string_view conninfo) {
  if (conninfo.empty()) return "needs a connection string (leave the setting out for none)";
  if (has_control(conninfo)) return "holds a control character";
  return {};
}

ConfigResult with_server(ConfigResult read, const std::optional<std::string>& option, const char* environment) {
  auto take = [&read](std::string_view value, const char* from) {
    // A refused value leaves the file's server in config, but the added fault makes ok() false.
    // Faults from the file stay too, even when its server is overridden.
    if (std::string fault = server_fault(value); !fault.empty()) {
      read.errors.push_back(std::string(from) + " " + fault);
      return;
    }
    read.config.server = std::string(value);
    read.config.server_from = from;
  };
  // An option given as empty text is still taken, and refused by server_fault, whereas an empty
  // environment variable counts as unset.
  if (option) take(*option, "--server");
  else if (environment && *environment) take(environment, kServerVariable);
  return read;
}

ConfigResult station_config(const std::optional<std::string>& server_option) {
  return with_server(read_config(kFileName), server_option, std::getenv(kServerVariable));
}

std::string masked_conninfo(std::string_view text) {
  std::string out;
  size_t i = 0;
  // A URI's user:password@: the last '@' before a blank, so that a password with a '/' or '?' in
  // it is masked too (a path or parameter with an '@' is masked more than it needs).
  const size_t scheme = text.find("://");
  const bool uri = scheme != std::string_view::npos;
  if (uri) {
    size_t from = scheme + 3;
    std::string_view rest = text.substr(from, text.find_first_of(kBlanks, from) - from);
    size_t at = rest.rfind('@');
    // Without an '@' the search runs over nothing and finds no colon, so a plain host:port stays
    // readable.
    size_t colon = rest.substr(0, at == std::string_view::npos ? 0 : at).find(':');
    if (at != std::string_view::npos && colon != std::string_view::npos) {
      out.append(text.substr(0, from + colon + 1)).append("***");
      i = from + at;
    }
  }
  // Each password keyword, at the start or after a blank, '=', '?' or '&': its value.
  for (; i < text.size(); ++i) {
    out += text[i];
    // The '=' counts as a boundary because whole settings lines are masked too, as in
    // server=password=x.
    bool boundary = i == 0 || std::string_view(" \t=?&").find(text[i - 1]) != std::string_view::npos;
    if (!boundary || !starts_with_nocase(text, i, "password")) continue;
    size_t j = i + 8;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j == text.size() || text[j] != '=') continue;
    for (++j; j < text.size() && (text[j] == ' ' || text[j] == '\t');) ++j;
    // The first letter is already in out, so copying starts at i + 1. For password = 'a b'
    // host=db, j is 11 and the value is 5 long; i becomes 15, the loop moves on to the blank at
    // 16, and the text reads password = *** host=db.
    out.append(text.substr(i + 1, j - i - 1)).append("***");
    i = j + conninfo_value_length(text, j, uri) - 1;
  }
  return out;
}

}  // namespace talvex::config
