/*
 * Finds a country, IOTA reference or equipment set by putting the id in that file's buffer and
 * reading through its ID_KY; after any read error the id is cleared too.
 */
#include "data/lookups.h"

namespace talvex::data {

bool read_or_clear(files::RecordFile& file, const files::Key& key) {
  file.read(key);
  if (file.error_code() == files::NO_ERROR) return true;
  file.clear();
  return false;
}

bool read_country(Program& p, int16_t id) {
  p.COU.ID = id;
  return read_or_clear(p.COU, p.COU.ID_KY);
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
