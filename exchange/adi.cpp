// ADI: the tagged-text form. A field is <NAME:LENGTH[:TYPE]>VALUE, the length counting bytes;
// <EOH> ends the header and <EOR> each record. Text between fields is a comment.
//
// What the parser takes beyond the letter of the format, because real files hold it: a header
// or none (fields before <EOH> are the header's; a file whose first record comes before any
// <EOH> has none), names and <EOH>/<EOR> in any case, a type indicator or none, a '<' in the
// text between fields that starts no tag, CR LF or LF, a byte-order mark, values in UTF-8 or,
// where they are not valid UTF-8, in Latin-1. A record the file ends inside is handed on marked
// cut off.
#include <cstring>

#include "data/program.h"
#include "exchange/format.h"
#include "runtime/text/cp437.h"
#include "runtime/text/transliteration.h"

namespace talvex::exchange {
namespace {

// --- Writing

void append_tag(std::string& out, std::string_view name, const std::string& value, char type, bool app) {
  out += '<';
  if (app) out += kAppPrefix;
  out += name;
  out += ':';
  out += std::to_string(value.size());
  if (app) {
    out += ':';
    out += type;
  }
  out += '>';
  out += value;
}

class AdiWriter : public Writer {
 public:
  void header(std::string& out, std::string_view timestamp) override {
    out += "ADIF export of the TALVEX logbook\n";
    append_tag(out, "ADIF_VER", std::string(kAdifVersion), 'S', false);
    out += '\n';
    append_tag(out, "PROGRAMID", std::string(kProgramId), 'S', false);
    out += '\n';
    append_tag(out, "PROGRAMVERSION", data::PROGRAM_VERSION, 'S', false);
    out += '\n';
    append_tag(out, "CREATED_TIMESTAMP", std::string(timestamp), 'S', false);
    out += "\n<EOH>\n";
  }
  // ADI text is ASCII: every value in its ASCII spelling, the _INTL twins left out.
  void record(std::string& out, const std::vector<OutField>& fields) override {
    for (const OutField& f : fields) {
      append_tag(out, f.name, text::to_ascii(f.value), f.type, f.app);
      out += ' ';
    }
    out += "<EOR>\n";
  }
  void footer(std::string&) override {}
};

// --- Reading

struct Tag {
  std::string_view name;
  size_t length = 0;
  bool has_length = false;
  size_t end = 0;  // the position after '>'
};

bool name_char(char c) { return c != ':' && c != '>' && c != '<' && c != ',' && c != '{' && c != '}'; }

// The tag at data[at] == '<'; false when no tag starts there.
bool read_tag(std::string_view data, size_t at, Tag& tag) {
  constexpr size_t kLongestName = 100, kLongestLength = 9;
  size_t i = at + 1, n = data.size();
  while (i < n && i - at <= kLongestName && name_char(data[i])) ++i;
  if (i >= n || i == at + 1 || (data[i] != ':' && data[i] != '>')) return false;
  tag.name = data.substr(at + 1, i - at - 1);
  if (tag.name.front() == ' ' || tag.name.back() == ' ') return false;
  tag.has_length = data[i] == ':';
  if (!tag.has_length) {
    tag.end = i + 1;
    return true;
  }
  size_t digits = ++i;
  tag.length = 0;
  while (i < n && i - digits < kLongestLength && data[i] >= '0' && data[i] <= '9')
    tag.length = tag.length * 10 + (data[i++] - '0');
  if (i == digits || i >= n) return false;
  if (data[i] == ':')  // a type indicator
    while (++i < n && data[i] != '>' && data[i] != '<') {}
  if (i >= n || data[i] != '>') return false;
  tag.end = i + 1;
  return true;
}

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

void set_value(std::string& value, std::string_view bytes) {
  if (text::is_ascii(bytes) || valid_utf8(bytes)) {
    value.assign(bytes);
    return;
  }
  for (char c : bytes) text::append_utf8(value, static_cast<unsigned char>(c));  // Latin-1
}

}  // namespace

std::unique_ptr<Writer> make_adi_writer() { return std::make_unique<AdiWriter>(); }

ParseResult parse_adi(std::string_view data, const RecordSink& sink) {
  ParseResult result;
  Record rec;
  size_t pos = 0, records = 0;
  bool cut_inside_value = false;
  data = without_bom(data);
  while (pos < data.size()) {
    const void* lt = std::memchr(data.data() + pos, '<', data.size() - pos);
    if (!lt) break;
    size_t at = static_cast<const char*>(lt) - data.data();
    Tag tag;
    if (!read_tag(data, at, tag)) {
      pos = at + 1;
      continue;
    }
    if (!tag.has_length) {
      bool eoh = is_name(tag.name, "EOH"), eor = is_name(tag.name, "EOR");
      if (eoh || eor) result.adif = true;
      if (eor && rec.count > 0) {
        rec.number = ++records;
        if (!sink(rec)) return result;
      }
      if (eoh || eor) rec.count = 0;
      pos = tag.end;
      continue;
    }
    result.adif = true;
    if (tag.length > data.size() - tag.end) {  // the file ends inside the value
      cut_inside_value = true;
      break;
    }
    if (tag.length > 0) {
      Field& f = rec.add();
      f.name.assign(tag.name);
      to_capitals(f.name);
      set_value(f.value, data.substr(tag.end, tag.length));
    }
    pos = tag.end + tag.length;
  }
  if (rec.count > 0 || cut_inside_value) {
    rec.number = ++records;
    rec.cut_off = true;
    sink(rec);
  }
  return result;
}

}  // namespace talvex::exchange
