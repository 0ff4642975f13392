// ADI: the tagged-text form. A field is <NAME:LENGTH[:TYPE]>VALUE, the length counting bytes;
// <EOH> ends the header and <EOR> each record. Text between fields is a comment.
//
// What the parser takes beyond the letter of the format, because real files hold it: a header
// or none (fields before <EOH> are the header's; a file whose first record comes before any
// <EOH> has none), names and <EOH>/<EOR> in any case, a type indicator or none, a '<' in the
// text between fields that starts no tag, CR LF or LF, a byte-order mark, values in UTF-8 or,
// where they are not valid UTF-8, in Windows-1252. A record the file ends inside is handed on marked
// cut off.
//
// The file is read in pieces and only the record being read is held: a value or a record beyond
// the limits of record.h is passed over as it comes, the record refused.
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
      if (f.other && f.name.ends_with("_INTL")) continue;
      append_tag(out, f.name, text::to_ascii(f.value), f.type, f.app);
      out += ' ';
    }
    out += "<EOR>\n";
  }
  void footer(std::string&) override {}
};

// --- Reading

struct Tag {
  // As written: in the input's data, valid until more is read, or in held once a type indicator
  // has been read past.
  std::string_view name;
  std::string held;
  size_t length = 0;
  bool has_length = false;
};

bool name_char(char c) { return c != ':' && c != '>' && c != '<' && c != ',' && c != '{' && c != '}'; }

constexpr size_t kLongestLength = 9;
// The most a tag's name and length take: '<', the name, ':', the digits and the byte after them.
constexpr size_t kTagHead = 1 + kLongestName + 1 + kLongestLength + 1;

// Passes over a type indicator up to its '>': false when a '<' or the end comes first, the input
// left at that '<'. A type indicator is not held, however long: nothing of it is kept.
bool end_of_type(InputWindow& in) {
  for (;;) {
    std::string_view data = in.data();
    size_t end = data.find_first_of("<>");
    if (end != std::string_view::npos) {
      bool tag = data[end] == '>';
      in.skip(end + (tag ? 1 : 0));
      return tag;
    }
    in.skip(data.size());
    if (!in.more()) return false;
  }
}

// The tag at the start of the input, a '<': true, the input past its '>', when one starts there;
// false, the input past the '<', when none does. A type indicator that a '<' ends leaves the input
// at that '<' instead, which is the same: no '<' lies between the two.
bool read_tag(InputWindow& in, Tag& tag) {
  in.want(kTagHead);
  std::string_view data = in.data();
  size_t i = 1, n = data.size();
  auto no_tag = [&in] {
    in.skip(1);
    return false;
  };
  while (i < n && i <= kLongestName && name_char(data[i])) ++i;
  if (i >= n || i == 1 || (data[i] != ':' && data[i] != '>')) return no_tag();
  std::string_view name = data.substr(1, i - 1);
  if (name.front() == ' ' || name.back() == ' ') return no_tag();
  tag.has_length = data[i] == ':';
  tag.name = name;
  if (!tag.has_length) {
    in.skip(i + 1);
    return true;
  }
  size_t digits = ++i;
  tag.length = 0;
  while (i < n && i - digits < kLongestLength && data[i] >= '0' && data[i] <= '9')
    tag.length = tag.length * 10 + (data[i++] - '0');
  if (i == digits || i >= n || (data[i] != ':' && data[i] != '>')) return no_tag();
  bool typed = data[i] == ':';
  if (typed) tag.name = tag.held.assign(name);
  in.skip(i + 1);
  return !typed || end_of_type(in);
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

// Windows-1252's characters at 0x80..0x9F, where Latin-1 has control characters; the five it
// leaves undefined stay those.
constexpr char16_t kWindows1252[32] = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

void set_value(std::string& value, std::string_view bytes) {
  if (text::is_ascii(bytes) || valid_utf8(bytes)) {
    value.assign(bytes);
    return;
  }
  for (char c : bytes) {  // Windows-1252, as the other programs that write such bytes mean them
    auto b = static_cast<unsigned char>(c);
    text::append_utf8(value, b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80] : char32_t{b});
  }
}

// The tag's value into the record: false when the file ends inside it. A value beyond the limit
// is passed over as it comes, the record refused.
bool take_value(InputWindow& in, const Tag& tag, Record& rec) {
  if (tag.length > kLongestValue) {
    std::string name(tag.name);
    to_capitals(name);
    rec.refuse_value(name);
    return in.pass(tag.length);
  }
  // The name is taken before the value is read, which may move the data it lies in.
  Field* f = tag.length > 0 ? rec.add_within_limit() : nullptr;
  if (f) {
    f->name.assign(tag.name);
    to_capitals(f->name);
  }
  if (!in.want(tag.length)) {
    if (f) --rec.count;
    return false;
  }
  if (f) set_value(f->value, in.data().substr(0, tag.length));
  in.skip(tag.length);
  return true;
}

}  // namespace

std::unique_ptr<Writer> make_adi_writer() { return std::make_unique<AdiWriter>(); }

ParseResult parse_adi(InputWindow& in, const RecordSink& sink) {
  ParseResult result;
  Record rec;
  Tag tag;
  size_t records = 0;
  bool cut_inside_value = false;
  in.skip_bom();
  for (;;) {
    std::string_view data = in.data();
    const void* lt = std::memchr(data.data(), '<', data.size());
    if (!lt) {
      in.skip(data.size());
      if (in.more()) continue;
      break;
    }
    in.skip(static_cast<const char*>(lt) - data.data());
    if (!read_tag(in, tag)) continue;
    if (!tag.has_length) {
      bool eoh = is_name(tag.name, "EOH"), eor = is_name(tag.name, "EOR");
      if (eoh || eor) result.adif = true;
      if (eor && (rec.count > 0 || !rec.refused.empty())) {
        rec.number = ++records;
        if (!sink(rec)) return result;
      }
      if (eoh || eor) rec.restart();
      continue;
    }
    result.adif = true;
    if (!take_value(in, tag, rec)) {  // the file ends inside the value
      cut_inside_value = true;
      break;
    }
  }
  if (rec.count > 0 || !rec.refused.empty() || cut_inside_value) {
    rec.number = ++records;
    rec.cut_off = true;
    rec.whole_fields = !cut_inside_value;
    sink(rec);
  }
  result.error = in.error();
  return result;
}

}  // namespace talvex::exchange
