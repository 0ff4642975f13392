// The ADIF parsers on arbitrary files, ADI and ADX as parse_adif chooses. Records are numbered
// 1, 2, 3... and only the last can be cut off; every field has a name in capitals and a value.
// The file read in small pieces gives the same records, refusals and result as read in one.
// What the ADI parser reads, written again by the ADI writer, reads back as the same fields in
// their ASCII spelling: the parser and the writer agree on tags and byte lengths whatever the
// values hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/format.h"
#include "runtime/text/transliteration.h"

namespace {

using talvex::exchange::Field;
using talvex::exchange::OutField;
using talvex::exchange::Record;

void require(bool holds) {
  if (!holds) abort();
}

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Parsed {
  std::vector<Fields> records;
  std::vector<std::string> refused;
  talvex::exchange::ParseResult result;
  bool operator==(const Parsed& o) const {
    return records == o.records && refused == o.refused && result.adif == o.result.adif &&
           result.error == o.result.error;
  }
};

// piece: the most bytes the input hands on at a time.
Parsed parse(std::string_view data, bool check, size_t piece = SIZE_MAX) {
  Parsed p;
  std::vector<Fields>& records = p.records;
  bool cut = false;
  talvex::exchange::TextInput text(data, piece);
  talvex::exchange::InputWindow in(text);
  p.result = talvex::exchange::parse_adif(in, [&](const Record& rec) {
    require(!cut);  // nothing after a record cut off
    require(rec.number == records.size() + 1);
    require(rec.count <= talvex::exchange::kMostFields);
    cut = rec.cut_off;
    p.refused.push_back(rec.refused);
    Fields& fields = records.emplace_back();
    for (const Field& f : rec.fields()) {
      if (check) {
        for (char c : f.name) require(!(c >= 'a' && c <= 'z'));
        require(!f.name.empty());
      }
      fields.emplace_back(f.name, f.value);
    }
    return true;
  });
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Parsed whole = parse(input, true);
  require(parse(input, false, 1 + size % 61) == whole);
  const std::vector<Fields>& records = whole.records;
  if (input.find("<?") != std::string_view::npos || input.find("<ADX") != std::string_view::npos ||
      input.find("<adx") != std::string_view::npos)
    return 0;  // perhaps taken as ADX: the round trip below is ADI's
  auto writer = talvex::exchange::make_writer(talvex::exchange::Format::ADI);
  std::string again;
  std::vector<Fields> expected;
  for (const Fields& rec : records) {
    std::vector<OutField> out;
    Fields& want = expected.emplace_back();
    for (const auto& [name, value] : rec) {
      std::string ascii = talvex::text::to_ascii(value);
      std::string ascii_name = talvex::text::to_ascii(name);
      if (ascii.empty() || ascii_name != name) continue;  // empty, or a name beyond ASCII
      out.push_back({name, value, 'S'});
      want.emplace_back(name, ascii);
    }
    if (want.empty()) {
      expected.pop_back();
      continue;
    }
    writer->record(again, out);
  }
  require(parse(again, false).records == expected);
  return 0;
}
