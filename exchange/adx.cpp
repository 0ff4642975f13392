// ADX: the XML form. <ADX> holds <HEADER> and <RECORDS>; each <RECORD> holds one element per
// field, <APP PROGRAMID=".." FIELDNAME=".." TYPE="..">, or <USERDEF FIELDNAME="..">. Expat reads
// it, so entities, character references, CDATA sections and comments are XML's own. Element and
// attribute names are taken in any case. A file that ends inside a record hands that record on
// marked cut off; any other XML fault stops the parse with its line.
#include <expat.h>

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
};

// --- Reading

std::string attribute(const XML_Char** attrs, std::string_view name) {
  for (int i = 0; attrs[i]; i += 2)
    if (is_name(attrs[i], name)) return text::upper(attrs[i + 1]);
  return {};
}

// Where the reader is: depth 1 is <ADX>, 2 <HEADER> or <RECORDS>, 3 a <RECORD>, 4 its fields.
struct Reader {
  const RecordSink* sink = nullptr;
  XML_Parser parser = nullptr;
  ParseResult result;
  Record rec;
  int depth = 0;
  bool in_records = false, in_record = false, in_field = false, stopped = false;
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
      rec.count = 0;
    } else if (depth == 4 && in_record) {
      Field& f = rec.add();
      if (is_name(name, "APP")) {
        f.name = "APP_" + attribute(attrs, "PROGRAMID") + "_" + attribute(attrs, "FIELDNAME");
      } else if (is_name(name, "USERDEF")) {
        f.name = attribute(attrs, "FIELDNAME");
      } else {
        f.name.assign(name);
        to_capitals(f.name);
      }
      in_field = true;
    }
  }
  void end() {
    if (depth == 4 && in_field) {
      in_field = false;
      if (rec.slots[rec.count - 1].value.empty()) --rec.count;
    } else if (depth == 3 && in_record) {
      in_record = false;
      rec.number = ++records;
      if (!(*sink)(rec)) stop();
    }
    --depth;
  }
  void text(const XML_Char* s, int len) {
    if (in_field) rec.slots[rec.count - 1].value.append(s, static_cast<size_t>(len));
  }
  void stop() {
    stopped = true;
    XML_StopParser(parser, XML_FALSE);
  }
};

}  // namespace

std::unique_ptr<Writer> make_adx_writer() { return std::make_unique<AdxWriter>(); }

ParseResult parse_adx(std::string_view data, const RecordSink& sink) {
  Reader r;
  r.sink = &sink;
  r.parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(r.parser, &r);
  XML_SetElementHandler(
      r.parser, [](void* u, const XML_Char* n, const XML_Char** a) { static_cast<Reader*>(u)->start(n, a); },
      [](void* u, const XML_Char*) { static_cast<Reader*>(u)->end(); });
  XML_SetCharacterDataHandler(r.parser,
                              [](void* u, const XML_Char* s, int len) { static_cast<Reader*>(u)->text(s, len); });
  data = without_bom(data);
  // Expat takes an int length: a larger file goes in pieces.
  constexpr size_t kPiece = 1 << 30;
  XML_Status status = XML_STATUS_OK;
  for (size_t at = 0; status == XML_STATUS_OK && !r.stopped;) {
    size_t n = std::min(kPiece, data.size() - at);
    bool last = at + n == data.size();
    status = XML_Parse(r.parser, data.data() + at, static_cast<int>(n), last);
    at += n;
    if (last) break;
  }
  if (status == XML_STATUS_ERROR && !r.stopped) {
    XML_Error code = XML_GetErrorCode(r.parser);
    bool at_end = code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN || code == XML_ERROR_PARTIAL_CHAR;
    if (at_end && r.in_record) {
      r.rec.number = ++r.records;
      r.rec.cut_off = true;
      sink(r.rec);
    } else if (r.result.adif) {
      r.result.error =
          "XML error at line " + std::to_string(XML_GetCurrentLineNumber(r.parser)) + ": " + XML_ErrorString(code);
    }
  }
  XML_ParserFree(r.parser);
  return r.result;
}

}  // namespace talvex::exchange
