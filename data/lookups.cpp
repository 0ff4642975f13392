/*
 * Puts a key value into a reference file's buffer and reads by it, leaving either the record or a
 * cleared buffer, with repeated country reads answered from memory.
 */
#include "data/lookups.h"

namespace talvex::data {

bool read_or_clear(files::RecordFile& file, const files::Key& key) {
  file.read(key);
  if (file.error_code() == files::NO_ERROR) return true;
  // Copied before clear() so that a real failure can be reported again after it.
  const int code = file.error_code();
  const std::string text = file.error_text();
  file.clear();
  if (files::read_failed(code)) file.session().set_error(code, text);
  return false;
}

bool read_country(Program& p, int16_t id) {
  p.COU.ID = id;
  return read_or_clear(p.COU, p.COU.ID_KY);
}

bool KnownCountries::read(Program& p, int16_t id) {
  if (p.COU.changes() != changes_) {
    known_.clear();
    changes_ = p.COU.changes();
  }
  auto [it, first] = known_.try_emplace(id);
  if (first) {
    // A missing country is remembered too, with its cleared buffer.
    it->second.found = read_country(p, id);
    it->second.record = p.COU;
  } else {
    // Restores the buffer only; no file read happens.
    static_cast<CountryRecord&>(p.COU) = it->second.record;
  }
  return it->second.found;
}

bool read_iota(Program& p, const std::string& id) {
  p.IOT.ID = id;
  return read_or_clear(p.IOT, p.IOT.ID_KY);
}

bool read_equipment(Program& p, uint8_t id) {
  p.EQU.ID = id;
  return read_or_clear(p.EQU, p.EQU.ID_KY);
}

}  // namespace talvex::data
