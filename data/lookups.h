// Reads of the reference records that a contact or the settings name by number: each fills the
// file's buffer with the record, or clears the buffer (blank texts, zeros) when there is none, so
// that whatever shows or prints the buffer shows nothing stale.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "data/program.h"

namespace talvex::data {

// The first record whose key fields equal the buffer's; the buffer cleared when there is none.
// A read that failed (not_found false: the server gone, say) clears it too and leaves its error.
bool read_or_clear(files::RecordFile& file, const files::Key& key);

bool read_country(Program& p, int16_t id);             // COU:ID_KY
bool read_iota(Program& p, const std::string& id);     // IOT:ID_KY
bool read_equipment(Program& p, uint8_t id);           // EQU:ID_KY

// The countries that a table's rows or a printout's lines read contact after contact: each
// read through read_country once and taken from memory after, while the country file has not
// changed. The buffer is filled as read_country fills it.
class KnownCountries {
 public:
  bool read(Program& p, int16_t id);

 private:
  struct Known {
    bool found;
    CountryRecord record;
  };
  uint64_t changes_ = 0;
  std::unordered_map<int16_t, Known> known_;
};

}  // namespace talvex::data
