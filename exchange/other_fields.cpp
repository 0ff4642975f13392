// The stored form of a contact's other ADIF fields: ADI tags without type indicators.
#include "exchange/other_fields.h"

#include "data/logbook.h"
#include "runtime/text/unicode.h"

namespace talvex::exchange {

// Converts between the stored text and a list of fields, and merges one stored text into another.
// The merge parses both, appends what is new and writes the whole list again, so the size limit is
// applied only in the writer.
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
    // The tag's length counts bytes, the room counts characters: a two-byte letter adds 2 to the
    // first, 1 to the second.
    size_t n = text::utf8_length(text);
    if (used + n <= characters) {
      out += text;
      used += n;
    } else {
      // A pair is reported once, under the original's name; the loop goes on, so a shorter later
      // field may still fit.
      left_out.push_back(fields[i + (pair ? 1 : 0)].name);
    }
    if (pair) ++i;
  }
  return left_out;
}

bool add_new_fields(std::string& stored, std::string_view came) {
  std::vector<Field> fields = read_other_fields(stored);
  auto base = [](const std::string& name) {
    return std::string_view(name).substr(name.starts_with(kExportedPrefix) ? kExportedPrefix.size() : 0);
  };
  auto held = [&](std::string_view name) {
    for (const Field& f : fields)
      if (base(f.name) == name) return true;
    return false;
  };
  const size_t before = fields.size();
  // Gathered apart from fields: otherwise a new "~MODE" would make held() true for the "MODE"
  // after it, and the original would be lost.
  std::vector<Field> news;
  for (Field& f : read_other_fields(came))
    if (!held(base(f.name))) news.push_back(std::move(f));
  if (news.empty()) return false;
  // Behind the stored fields, which therefore get the room first.
  fields.insert(fields.end(), std::make_move_iterator(news.begin()), std::make_move_iterator(news.end()));
  std::string text;
  const size_t left_out = write_other_fields(fields, data::LOG_ADIF_SIZE, text).size();
  if (left_out >= fields.size() - before) return false;
  stored = std::move(text);
  return true;
}

}  // namespace talvex::exchange
