// The export reads the small reference files into memory once, then walks the logbook along
// LOG:QSOID_KY, writing in pieces of about a megabyte.
#include "exchange/export.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "exchange/mapping.h"
#include "runtime/os/output_file.h"
#include "runtime/text/strings.h"

namespace talvex::exchange {
namespace {

constexpr size_t kPiece = 1 << 20;

// The records of a reference file by their number.
template <typename Record, typename File, typename Id>
std::map<Id, Record> all_records(File& file, Id Record::*id) {
  std::map<Id, Record> out;
  file.set_position();
  // The file object doubles as its record buffer, so the cast copies just the record part, and
  // emplace keeps the first record should a number repeat.
  for (file.next(); file.error_code() == 0; file.next()) out.emplace(file.*id, static_cast<Record&>(file));
  return out;
}

// The channel and suffix of each frequency the frequency file holds ("19A").
std::map<int32_t, std::string> channels(data::FrequencyFile& frq) {
  // Frequencies with CHANNEL 0 are left out, so a lookup finds nothing for them and the contact
  // gets an empty channel.
  std::map<int32_t, std::string> out;
  frq.set_position();
  for (frq.next(); frq.error_code() == 0; frq.next())
    if (frq.CHANNEL != 0) out.emplace(frq.FREQUENCY, std::to_string(frq.CHANNEL) + std::string(text::trim(frq.A)));
  return out;
}

// The pointer leads into the map itself: it holds only while the map lives and the entry stays.
template <typename Map, typename Key>
const typename Map::mapped_type* find_in(const Map& map, Key key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

ExportResult export_adif(data::DataFiles& f, const ExportOptions& options,
                         const std::function<bool(std::string_view)>& write) {
  const auto countries = all_records<data::CountryRecord>(f.COU, &data::CountryRecord::ID);
  const auto equipment = all_records<data::EquipmentRecord>(f.EQU, &data::EquipmentRecord::ID);
  const auto channel = channels(f.FRQ);
  std::unique_ptr<Writer> writer = make_writer(options.format);
  ExportResult result;
  std::string out;
  // The size is checked after a record is appended, so the extra quarter (262,144 bytes) takes the
  // record that crosses the mark without a reallocation.
  out.reserve(kPiece + kPiece / 4);
  writer->header(out, options.timestamp);
  Contact c;
  c.dig_mode = options.dig_mode;
  f.LOG.set_position(f.LOG.QSOID_KY);
  for (f.LOG.next(); f.LOG.error_code() == 0; f.LOG.next()) {
    // An undated contact has DATE 0: any from date leaves it out, while a to date alone lets it
    // through, to be counted in without_date.
    if ((options.from && f.LOG.DATE < options.from) || (options.to && f.LOG.DATE > options.to)) continue;
    c.log = f.LOG;
    c.country = find_in(countries, f.LOG.COU_ID);
    c.equipment = find_in(equipment, f.LOG.EQU_ID);
    const std::string* ch = find_in(channel, f.LOG.FREQUENCY);
    c.channel = ch ? *ch : "";
    const std::vector<OutField> fields = export_fields(c);
    writer->record(out, fields);
    ++result.exported;
    // An application field that happens to be called MODE does not count as ADIF's own.
    if (stored_text(c.log.MODE) == "DIG" &&
        std::none_of(fields.begin(), fields.end(), [](const OutField& o) { return !o.app && o.name == "MODE"; }))
      ++result.without_mode;
    if (f.LOG.DATE == 0) ++result.without_date;
    if (options.progress) options.progress(result.exported);
    if (out.size() >= kPiece) {
      if (!write(out)) return {"could not write the file", 0};
      out.clear();
    }
  }
  // Any error ends the loop, but only this one means the end of the log. Pieces may already have
  // been written by then, so output is complete only when error is empty.
  if (f.LOG.error_code() != files::RECORD_NOT_AVAILABLE) return {f.LOG.path() + ": " + f.LOG.error_text(), 0};
  writer->footer(out);
  if (!write(out)) return {"could not write the file", 0};
  return result;
}

}  // namespace talvex::exchange
