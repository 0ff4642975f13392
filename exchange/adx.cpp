// ADX: the XML form. <ADX> holds <HEADER> and <RECORDS>; each <RECORD> holds one element per
// field, <APP PROGRAMID=".." FIELDNAME=".." TYPE="..">, or <USERDEF FIELDNAME="..">. Expat reads
// it, so entities, character references, CDATA sections and comments are XML's own. Element and
// attribute names are taken in any case. A file that ends inside a record hands that record on
// marked cut off; any other XML fault stops the parse with its line. Expat takes the file in
// pieces as they are read; a record beyond the limits of record.h is refused, and what expat
// itself may hold is bounded.
#include <expat.h>

#include <cstddef>
#include <cstdlib>

#include "data/program.h"
#include "exchange/format.h"
#include "runtime/text/strings.h"
#include "runtime/text/transliteration.h"

namespace talvex::exchange {
namespace {

// --- Writing

// The form of c in an element's text or an attribute: the markup characters as entities, a CR as
// a reference (XML would read a bare CR LF as LF), the controls XML 1.0 has no place for as '?'.
std::string_view escaped(const char& c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\r': return "&#13;";
    case '\t':
    case '\n': return {&c, 1};
    default: return static_cast<unsigned char>(c) < 0x20 ? "?" : std::string_view(&c, 1);
  }
}

void append_escaped(std::string& out, std::string_view s) {
  for (const char& c : s) out += escaped(c);
}

void append_element(std::string& out, std::string_view name, std::string_view suffix, std::string_view value) {
  out += '<';
  out += name;
  out += suffix;
  out += '>';
  append_escaped(out, value);
  out += "</";
  out += name;
  out += suffix;
  out += ">\n";
}

// The type of an application field holding text beyond ASCII: the international form.
char intl_type(char type) { return type == 'M' ? 'G' : type == 'S' ? 'I' : type; }

class AdxWriter : public Writer {
 public:
  void header(std::string& out, std::string_view timestamp) override {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n<HEADER>\n";
    append_element(out, "ADIF_VER", "", kAdifVersion);
    append_element(out, "PROGRAMID", "", kProgramId);
    append_element(out, "PROGRAMVERSION", "", data::PROGRAM_VERSION);
    append_element(out, "CREATED_TIMESTAMP", "", timestamp);
    out += "</HEADER>\n<RECORDS>\n";
  }
  // A standard field holds ASCII, its _INTL twin the text as it is; an application field is
  // written once, of the international type when it needs to be.
  void record(std::string& out, const std::vector<OutField>& fields) override {
    out += "<RECORD>\n";
    for (const OutField& f : fields) {
      bool ascii = text::is_ascii(f.value);
      if (f.other) {
        other_field(out, f);
        continue;
      }
      if (f.app) {
        out += "<APP PROGRAMID=\"";
        out += kProgramId;
        out += "\" FIELDNAME=\"";
        out += f.name;
        out += "\" TYPE=\"";
        out += ascii ? f.type : intl_type(f.type);
        out += "\">";
        append_escaped(out, f.value);
        out += "</APP>\n";
        continue;
      }
      append_element(out, f.name, "", ascii ? f.value : text::to_ascii(f.value));
      if (f.intl && !ascii) append_element(out, f.name, "_INTL", f.value);
    }
    out += "</RECORD>\n";
  }
  void footer(std::string& out) override { out += "</RECORDS>\n</ADX>\n"; }

 private:
  // Another program's field as it came: APP_P_F as that program's application field, any other
  // as the element of its name.
  static void other_field(std::string& out, const OutField& f) {
    size_t program_end = f.name.starts_with("APP_") ? f.name.find('_', 4) : std::string::npos;
    if (program_end == std::string::npos) return append_element(out, f.name, "", f.value);
    out += "<APP PROGRAMID=\"";
    append_escaped(out, f.name.substr(4, program_end - 4));
    out += "\" FIELDNAME=\"";
    append_escaped(out, f.name.substr(program_end + 1));
    out += "\" TYPE=\"";
    out += text::is_ascii(f.value) ? 'S' : 'I';
    out += "\">";
    append_escaped(out, f.value);
    out += "</APP>\n";
  }
};

// --- Reading

std::string attribute(const XML_Char** attrs, std::string_view name) {
  for (int i = 0; attrs[i]; i += 2)
    if (is_name(attrs[i], name)) return text::upper(attrs[i + 1]);
  return {};
}

// Expat's memory, counted: what it holds to read one file (a tag or comment it has not seen the
// end of, the open elements, every element and attribute name it has met, the document type's
// declarations) stays within kExpatMemory, beyond which the file is refused. Expat's allocation
// functions take no context, so the count is the thread's: one parse at a time.
constexpr size_t kExpatMemory = 16 << 20;
constexpr size_t kHeader = alignof(std::max_align_t);  // before each block: its size
thread_local size_t expat_held = 0;
thread_local bool expat_refused = false;

// What a block of size bytes takes: the size, the header and about what malloc adds to a block,
// which for expat's many small blocks (an open element, a name) is as much again.
size_t footprint(size_t size) { return size + kHeader + 16; }

void* held_realloc(void* block, size_t size) {
  char* base = block ? static_cast<char*>(block) - kHeader : nullptr;
  size_t had = base ? footprint(*reinterpret_cast<size_t*>(base)) : 0;
  if (footprint(size) > had && footprint(size) - had > kExpatMemory - expat_held) {
    expat_refused = true;
    return nullptr;
  }
  base = static_cast<char*>(std::realloc(base, kHeader + size));
  if (!base) return nullptr;
  *reinterpret_cast<size_t*>(base) = size;
  expat_held = expat_held - had + footprint(size);
  return base + kHeader;
}
void* held_malloc(size_t size) { return held_realloc(nullptr, size); }
void held_free(void* block) {
  if (!block) return;
  char* base = static_cast<char*>(block) - kHeader;
  expat_held -= footprint(*reinterpret_cast<size_t*>(base));
  std::free(base);
}
const XML_Memory_Handling_Suite kHeldMemory = {held_malloc, held_realloc, held_free};

// Where the reader is: depth 1 is <ADX>, 2 <HEADER> or <RECORDS>, 3 a <RECORD>, 4 its fields.
struct Reader {
  const RecordSink* sink = nullptr;
  XML_Parser parser = nullptr;
  ParseResult result;
  Record rec;
  int depth = 0;
  bool in_records = false, in_record = false, in_field = false, stopped = false;
  bool taking = false;  // the field's text goes into the record's last field
  // What a field that is not taken is beyond, which its text (an empty field is left out) refuses
  // the record for.
  enum class Beyond { NOTHING, NAME, FIELDS } beyond = Beyond::NOTHING;
  size_t records = 0;

  void start(const XML_Char* name, const XML_Char** attrs) {
    ++depth;
    if (depth == 1) {
      result.adif = is_name(name, "ADX");
      if (!result.adif) stop();
    } else if (depth == 2) {
      in_records = is_name(name, "RECORDS");
    } else if (depth == 3 && in_records && is_name(name, "RECORD")) {
      in_record = true;
      rec.restart();
    } else if (depth == 4 && in_record) {
      in_field = true;
      std::string field;
      if (is_name(name, "APP")) {
        field = "APP_" + attribute(attrs, "PROGRAMID") + "_" + attribute(attrs, "FIELDNAME");
      } else if (is_name(name, "USERDEF")) {
        field = attribute(attrs, "FIELDNAME");
      } else {
        field = name;
        to_capitals(field);
      }
      beyond = field.size() > kLongestName ? Beyond::NAME : rec.full() ? Beyond::FIELDS : Beyond::NOTHING;
      taking = beyond == Beyond::NOTHING;
      if (taking) rec.add().name = std::move(field);
    }
  }
  void end() {
    if (depth == 4 && in_field) {
      in_field = false;
      if (taking && rec.slots[rec.count - 1].value.empty()) --rec.count;
      taking = false;
      beyond = Beyond::NOTHING;
    } else if (depth == 3 && in_record) {
      in_record = false;
      rec.number = ++records;
      if (!(*sink)(rec)) stop();
    }
    --depth;
  }
  // A value beyond the limit is not kept: the field is left out, the record refused.
  void text(const XML_Char* s, int len) {
    if (beyond == Beyond::NAME) rec.refuse("a field name is over " + std::to_string(kLongestName) + " bytes");
    if (beyond == Beyond::FIELDS) rec.refuse_field();
    beyond = Beyond::NOTHING;
    if (!taking) return;
    Field& f = rec.slots[rec.count - 1];
    if (f.value.size() + static_cast<size_t>(len) > kLongestValue) {
      rec.refuse_value(f.name);
      --rec.count;
      taking = false;
      return;
    }
    f.value.append(s, static_cast<size_t>(len));
  }
  void stop() {
    stopped = true;
    XML_StopParser(parser, XML_FALSE);
  }
};

}  // namespace

std::unique_ptr<Writer> make_adx_writer() { return std::make_unique<AdxWriter>(); }

ParseResult parse_adx(InputWindow& in, const RecordSink& sink) {
  Reader r;
  r.sink = &sink;
  expat_refused = false;
  r.parser = XML_ParserCreate_MM("UTF-8", &kHeldMemory, nullptr);
  XML_SetUserData(r.parser, &r);
  XML_SetElementHandler(
      r.parser, [](void* u, const XML_Char* n, const XML_Char** a) { static_cast<Reader*>(u)->start(n, a); },
      [](void* u, const XML_Char*) { static_cast<Reader*>(u)->end(); });
  XML_SetCharacterDataHandler(r.parser,
                              [](void* u, const XML_Char* s, int len) { static_cast<Reader*>(u)->text(s, len); });
  in.skip_bom();
  // Each piece as it comes, the last with the end marked.
  XML_Status status = XML_STATUS_OK;
  while (status == XML_STATUS_OK && !r.stopped) {
    std::string_view data = in.data();
    status = XML_Parse(r.parser, data.data(), static_cast<int>(data.size()), XML_FALSE);
    in.skip(data.size());
    if (status == XML_STATUS_OK && !r.stopped && !in.more()) {
      if (in.error().empty()) status = XML_Parse(r.parser, nullptr, 0, XML_TRUE);
      break;
    }
  }
  if (status == XML_STATUS_ERROR && !r.stopped) {
    XML_Error code = XML_GetErrorCode(r.parser);
    bool at_end = code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN || code == XML_ERROR_PARTIAL_CHAR;
    std::string line = "XML error at line " + std::to_string(XML_GetCurrentLineNumber(r.parser)) + ": ";
    if (code == XML_ERROR_NO_MEMORY && expat_refused) {
      r.result.error = line + "over " + std::to_string(kExpatMemory >> 20) +
                       " MiB of markup held at once (a tag, comment, nesting or names without end)";
    } else if (at_end && r.in_record) {
      r.rec.number = ++r.records;
      r.rec.cut_off = true;
      sink(r.rec);
    } else if (r.result.adif) {
      r.result.error = line + XML_ErrorString(code);
    }
  }
  if (r.result.error.empty()) r.result.error = in.error();
  XML_ParserFree(r.parser);
  return r.result;
}

}  // namespace talvex::exchange
