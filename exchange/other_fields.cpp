// The stored form of a contact's other ADIF fields: ADI tags without type indicators.
#include "exchange/other_fields.h"

#include "data/logbook.h"
#include "runtime/text/unicode.h"

namespace talvex::exchange {

std::vector<Field> read_other_fields(std::string_view s) {
  std::vector<Field> out;
  for (data::AdifField& f : data::adif_fields(s)) out.push_back({std::move(f.name), std::move(f.value)});
  return out;
}

std::vector<std::string> write_other_fields(const std::vector<Field>& fields, size_t characters, std::string& out) {
  out.clear();
  size_t used = 0;
  std::vector<std::string> left_out;
  auto tag = [](const Field& f) { return "<" + f.name + ":" + std::to_string(f.value.size()) + ">" + f.value; };
  for (size_t i = 0; i < fields.size(); ++i) {
    // An exported value and the original after it go together or not at all.
    bool pair = fields[i].name.starts_with(kExportedPrefix) && i + 1 < fields.size() &&
                fields[i + 1].name == std::string_view(fields[i].name).substr(kExportedPrefix.size());
    std::string text = tag(fields[i]) + (pair ? tag(fields[i + 1]) : "");
    size_t n = text::utf8_length(text);
    if (used + n <= characters) {
      out += text;
      used += n;
    } else {
      left_out.push_back(fields[i + (pair ? 1 : 0)].name);
    }
    if (pair) ++i;
  }
  return left_out;
}

}  // namespace talvex::exchange
