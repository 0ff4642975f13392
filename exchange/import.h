// An ADIF file into the logbook: every record the logbook can hold, after the highest QSO
// number, in one transaction.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/program.h"
#include "exchange/format.h"

namespace talvex::exchange {

struct Rejected {
  size_t record;  // its number in the file, from 1
  std::string reason;
};

// How many rejected records the summary lists, and how many field names it counts by name: a
// file of millions of bad records or of made-up field names is summed up in bounded memory.
constexpr size_t kListedRejects = 1000;
constexpr size_t kNamedFields = 200;
constexpr const char* kOtherFields = "(other fields)";

// Records of one reason: how many, and the numbers of the first few.
struct ReasonGroup {
  size_t count = 0;
  std::vector<size_t> first;  // up to kFirstOfGroup
};

// Up to kListedSingly rejects (or warnings) the summary lists one a line; more, grouped by reason
// with counts and the first kFirstOfGroup record numbers, unless every one is asked for (verbose).
constexpr size_t kListedSingly = 20;
constexpr size_t kFirstOfGroup = 5;
constexpr const char* kOtherReasons = "(other reasons)";

struct ImportSummary {
  size_t imported = 0;
  size_t duplicates = 0;
  size_t updated = 0;  // duplicates whose contact in the log took what they add (update)
  std::vector<Rejected> rejected;  // the first kListedRejects
  size_t more_rejected = 0;        // rejected beyond them
  std::vector<Rejected> warned;    // the first kListedRejects warnings of records taken: a value
                                   // read otherwise than it stands, a last record without <EOR>
  size_t more_warned = 0;
  // By reason, the value in it left out ("callsign \"…\" is over 13 characters"); beyond
  // kNamedFields reasons, the rest under kOtherReasons.
  std::map<std::string, ReasonGroup> reject_groups, warning_groups;
  size_t band_only = 0;     // contacts taken with a BAND and no FREQ, the band kept with them
  size_t outside_11m = 0;   // contacts taken on a frequency far outside 11 m (below 25 or from 30 MHz)
  // Field name: records whose field was not kept, or was cut to fit; beyond kNamedFields names,
  // the rest under kOtherFields.
  std::map<std::string, size_t> dropped;
  std::map<std::string, size_t> cut;
  // Contacts given the country COUNTRY names where the callsign's number gives another.
  size_t country_against_callsign = 0;
};

struct ImportResult {
  // "" when the import was done (rejects included); else why nothing was changed.
  std::string error;
  ImportSummary summary;
};

struct ImportOptions {
  bool dry_run = false;  // everything checked and counted, nothing written
  bool update = false;   // a duplicate's new fields, cards and dates go into the contact in the log
  // Called after each record with the number of records read so far.
  std::function<void(size_t records)> progress;
};

// Imports the file read from input into the open logbook of files. A contact already in the log,
// the same callsign (as the callsign key compares them) on the same date, in the same minute and
// band, is skipped, or with update given what it adds. The country is the one COUNTRY names when the station has it (counted where the
// callsign's leading number gives another), else the callsign's as in the entry form; an export
// of this program's own names its country exactly by name and division. The equipment set is taken when it exists.
ImportResult import_adif(data::DataFiles& files, Input& input, const ImportOptions& options = {});
// The same over a file held whole in memory.
inline ImportResult import_adif(data::DataFiles& files, std::string_view data, const ImportOptions& options = {}) {
  TextInput input(data);
  return import_adif(files, input, options);
}

// The summary as the command prints it; verbose lists every reject and warning one a line.
std::string summary_text(const ImportSummary& s, bool dry_run, bool verbose = false);

}  // namespace talvex::exchange
