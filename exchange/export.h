// The logbook, or the contacts of a date range, written as an ADIF file in QSO-number order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "data/program.h"
#include "exchange/format.h"

namespace talvex::exchange {

struct ExportOptions {
  Format format = Format::ADI;
  int32_t from = 0;                               // first date (day number) written; 0: from the first
  int32_t to = 0;                                 // last date written; 0: to the last
  std::string timestamp;                          // the header's creation time, "YYYYMMDD HHMMSS" UTC
  std::function<void(size_t contacts)> progress;  // after each contact written
  std::string dig_mode;  // ADIF's MODE for a DIG contact of the logbook's own; "": none written
};

struct ExportResult {
  std::string error;  // "" when the whole file was written
  size_t exported = 0;
  size_t without_date = 0;  // contacts written without QSO_DATE, which ADIF wants in every record
  size_t without_mode = 0;  // DIG contacts written without MODE: no exact mode and no dig_mode
};

// Writes the file's bytes through write, in pieces; write returns false when it could not.
ExportResult export_adif(data::DataFiles& files, const ExportOptions& options,
                         const std::function<bool(std::string_view)>& write);

}  // namespace talvex::exchange
