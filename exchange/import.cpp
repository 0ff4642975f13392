// The import: one transaction around the whole file, so that a crash, a full disk or a file
// that turns out not to be ADIF leaves the logbook as it was; a dry run rolls it back.
#include "exchange/import.h"

#include <limits>
#include <map>
#include <optional>
#include <unordered_set>
#include <vector>

#include "data/qso_number.h"
#include "exchange/format.h"
#include "exchange/mapping.h"
#include "exchange/other_fields.h"
#include "logbook/qso.h"
#include "runtime/files/key_order.h"
#include "runtime/text/cp437.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::exchange {
namespace {

constexpr int32_t kHighestQso = 9'999'999;

// What lies near 11 m (kHz, the last excluded): a contact beyond it is counted in the summary.
constexpr std::pair<int32_t, int32_t> kNear11m = {25'000, 30'000};

// A reason without the value it names, to group by: a quoted text, and a number with a point or
// comma or of four digits or more (a frequency, a date), as "…".
std::string reason_kind(std::string_view reason) {
  std::string out;
  for (size_t i = 0; i < reason.size();) {
    if (reason[i] == '"') {
      size_t end = reason.find('"', i + 1);
      if (end != std::string_view::npos) {
        out += "\"…\"";
        i = end + 1;
        continue;
      }
    }
    size_t end = i;
    while (end < reason.size() && ((reason[end] >= '0' && reason[end] <= '9') || reason[end] == '.' || reason[end] == ','))
      ++end;
    std::string_view run = reason.substr(i, end - i);
    bool number = run.find_first_of("0123456789") != std::string_view::npos &&
                  (i == 0 || reason[i - 1] == ' ') && (end == reason.size() || reason[end] == ' ');
    if (number && (run.find_first_of(".,") != std::string_view::npos || run.size() >= 4)) {
      out += "…";
      i = end;
    } else if (end > i) {
      out += run;
      i = end;
    } else {
      out += reason[i++];
    }
  }
  return out;
}

int32_t minute_of(int32_t time) { return (time - 1) / 6000; }

// A key's text as the keys compare it: without trailing blanks, capital and small letters alike.
std::string key_text(std::string_view s) {
  std::u32string ranks = files::key_value(s);
  return {reinterpret_cast<const char*>(ranks.data()), ranks.size() * sizeof(char32_t)};
}

// Whether a contact is already in the log: the same callsign (as LOG:CALLSIGN_KY compares them),
// date, start minute and band (band_of; a contact of no band matches any). The log is searched along the callsign's run, which holds the contacts
// this import has added too, so that memory stays the same however long the file. Into a log
// that was empty, a filter of this import's keys (a Bloom filter of fixed size) spares the
// search for nearly every contact that is new. A dry run adds nothing: its contacts are
// remembered by a 64-bit hash of the key (two keys of one hash, about one chance in 10^7 at
// 1,000,000 contacts, would count the second as a duplicate in a summary that writes nothing).
// A log that others write too (the shared log's) may gain contacts while the import runs, so
// there the log is searched for every contact, as it is at that moment.
class Duplicates {
 public:
  Duplicates(data::LogFile& log, bool dry_run)
      : log_(log), dry_run_(dry_run), log_was_empty_(!log.shared() && log.count() == 0) {}

  // failed: a read of the log failed (anything but its end), its error set; the import ends.
  enum class Seen { NEW, DUPLICATE, FAILED };
  // On DUPLICATE found in the log, the log's buffer holds that contact, current; in_log tells it
  // from one a dry run remembers, which is not in the log.
  Seen seen(const data::LogRecord& c, int32_t band, bool& in_log_found) {
    in_log_found = false;
    std::string key = key_text(c.CALLSIGN) + "/" + std::to_string(c.DATE) + "/" + std::to_string(minute_of(c.START_TIME));
    // The filter holds keys without the band, so that a contact of no band is searched for.
    uint64_t hash = std::hash<std::string>{}(key);
    if (dry_run_) {
      if (!remembered_.insert(std::hash<std::string>{}(key + "/" + std::to_string(band))).second)
        return Seen::DUPLICATE;
      if (log_was_empty_) return Seen::NEW;
    } else if (log_was_empty_ && !filter_.add(hash)) {
      return Seen::NEW;
    }
    Seen s = in_log(c, band);
    in_log_found = s == Seen::DUPLICATE;
    return s;
  }

 private:
  // The callsign's run of LOG:CALLSIGN_KY, read along.
  Seen in_log(const data::LogRecord& c, int32_t band) {
    const std::string wanted = key_text(c.CALLSIGN);
    log_.CALLSIGN = c.CALLSIGN;
    log_.QSO_ID = 0;
    log_.set_position_from_buffer(log_.CALLSIGN_KY);
    for (log_.next(); log_.error_code() == 0; log_.next()) {
      if (key_text(log_.CALLSIGN) != wanted) return Seen::NEW;
      if (log_.DATE != c.DATE || minute_of(log_.START_TIME) != minute_of(c.START_TIME)) continue;
      int32_t logged = band_of(log_);
      if (band == 0 || logged == 0 || logged == band) return Seen::DUPLICATE;
    }
    return log_.error_code() == files::RECORD_NOT_AVAILABLE ? Seen::NEW : Seen::FAILED;
  }

  // 2 MiB of bits probed 4 times a key: about 1 in 400 new contacts searched at 1,000,000.
  class Filter {
   public:
    // Adds the key's hash; whether it may have been added before.
    bool add(uint64_t hash) {
      bool seen = true;
      uint32_t a = static_cast<uint32_t>(hash), b = static_cast<uint32_t>(hash >> 32) | 1;
      for (uint32_t i = 0; i < kProbes; ++i) {
        uint32_t bit = (a + i * b) % kBits;
        uint64_t mask = uint64_t{1} << (bit % 64);
        if ((words_[bit / 64] & mask) == 0) seen = false;
        words_[bit / 64] |= mask;
      }
      return seen;
    }

   private:
    static constexpr uint32_t kBits = 16u << 20;
    static constexpr uint32_t kProbes = 4;
    std::vector<uint64_t> words_ = std::vector<uint64_t>(kBits / 64);
  };

  data::LogFile& log_;
  const bool dry_run_;
  const bool log_was_empty_;
  Filter filter_;
  std::unordered_set<uint64_t> remembered_;
};

// The country file's answers, each asked of the file once: nothing writes the countries during
// an import, and most records of a file name the same few.
class Countries {
 public:
  explicit Countries(data::DataFiles& f) : f_(f) {}

  // The contact's country: exactly the one of this name and division when the record names
  // both (an export of this program's own); else the one COUNTRY names, of the callsign's
  // division where the name has one there, else the first of the name, against_callsign set
  // when the callsign gives a country; else the first of the division the callsign begins with,
  // as the entry form finds it; 0 when there is none.
  int16_t of(const Draft& d, bool& against_callsign) {
    against_callsign = false;
    if (!d.country.empty() && d.division >= 0)
      if (int16_t id = of_name_and_division(d.country, d.division)) return id;
    const int64_t number = logbook::leading_number(d.log.CALLSIGN);
    auto by_callsign_number = [&] {
      return remembered(by_number_, std::to_string(number), [&] { return by_callsign(d.log.CALLSIGN); });
    };
    if (!d.country.empty()) {
      if (number > 0 && number <= std::numeric_limits<int16_t>::max())
        if (int16_t id = of_name_and_division(d.country, static_cast<int32_t>(number))) return id;
      if (int16_t id = remembered(by_name_, key_text(d.country), [&] { return by_name(d.country); })) {
        against_callsign = by_callsign_number() != 0;
        return id;
      }
    }
    return by_callsign_number();
  }

 private:
  template <typename Ask>
  static int16_t remembered(std::map<std::string, int16_t>& answers, const std::string& question, Ask ask) {
    auto it = answers.find(question);
    if (it == answers.end()) it = answers.emplace(question, ask()).first;
    return it->second;
  }

  int16_t of_name_and_division(const std::string& name, int32_t division) {
    return remembered(by_name_division_, key_text(name) + "/" + std::to_string(division),
                      [&] { return by_name_and_division(name, division); });
  }

  int16_t by_callsign(const std::string& callsign) {
    f_.LOG.CALLSIGN = callsign;
    return logbook::country_from_callsign(f_) ? f_.LOG.COU_ID : 0;
  }

  // The first country of that name with that division.
  int16_t by_name_and_division(const std::string& name, int32_t division) {
    data::CountryFile& cou = f_.COU;
    cou.COUNTRY = name;
    const std::string wanted = key_text(cou.COUNTRY);
    cou.set_position_from_buffer(cou.COUNTRY_KY);
    for (cou.next(); cou.error_code() == 0; cou.next()) {
      if (key_text(cou.COUNTRY) != wanted) return 0;
      if (cou.DIVISION == division) return cou.ID;
    }
    return 0;
  }

  int16_t by_name(const std::string& name) {
    data::CountryFile& cou = f_.COU;
    cou.COUNTRY = name;
    cou.read(cou.COUNTRY_KY);
    return cou.error_code() == 0 ? cou.ID : 0;
  }

  data::DataFiles& f_;
  std::map<std::string, int16_t> by_name_division_, by_number_, by_name_;
};

// Whether the record names a set of the station, which equ then holds.
bool settle_equipment(data::EquipmentFile& equ, Draft& d) {
  if (d.equipment < 0 || d.equipment > 255) return false;
  equ.ID = static_cast<uint8_t>(d.equipment);
  equ.read(equ.ID_KY);
  if (equ.error_code() != 0) return false;
  d.log.EQU_ID = equ.ID;
  keep_equipment_fields(d);
  return true;
}

class Importer {
 public:
  Importer(data::DataFiles& f, const ImportOptions& options)
      : f_(f), options_(options), countries_(f), duplicates_(f.LOG, options.dry_run) {
    f_.LOG.clear();
    blank_ = f_.LOG;
  }

  // False when a write failed: the import stops.
  bool take(const Record& rec) {
    take_record(rec);
    if (options_.progress) options_.progress(rec.number);
    return error_.empty();
  }

  std::string& error() { return error_; }
  ImportSummary& summary() { return summary_; }

 private:
  void take_record(const Record& rec) {
    if (rec.cut_off && !rec.whole_fields) return reject(rec, "the file ends inside the record");
    if (!rec.refused.empty()) return reject(rec, rec.refused);
    Draft d = import_fields(rec, blank_);
    if (!d.reject.empty()) return reject(rec, d.reject);
    if (rec.cut_off) d.warnings.emplace_back("the file ends after the record without <EOR>");
    bool in_log = false;
    switch (duplicates_.seen(d.log, band_of(d.log.FREQUENCY, d.unplaced), in_log)) {
      case Duplicates::Seen::NEW: break;
      case Duplicates::Seen::DUPLICATE:
        if (!options_.update || !in_log) {
          ++summary_.duplicates;
          return;
        }
        break;
      case Duplicates::Seen::FAILED: return fail();
    }
    // The contact in the log stays current; its buffer is kept aside, since the country's lookup
    // by callsign goes through the log's buffer.
    std::optional<data::LogRecord> logged;
    if (in_log) logged = static_cast<const data::LogRecord&>(f_.LOG);
    bool against_callsign = false;
    d.log.COU_ID = countries_.of(d, against_callsign);
    if (d.log.COU_ID == 0 && !d.country.empty()) d.dropped.emplace_back("COUNTRY");
    bool equipment_found = settle_equipment(f_.EQU, d);
    keep_other_fields(d, as_exported(d.log, equipment_found));
    if (logged) {
      static_cast<data::LogRecord&>(f_.LOG) = *logged;
      return update(d.log);
    }
    if (next_qso_ == 0 && (next_qso_ = data::highest_qso(f_.LOG) + 1) == 0) return fail();
    if (next_qso_ > kHighestQso) return reject(rec, "QSO numbers beyond 9999999");
    d.log.QSO_ID = next_qso_++;
    // A dry run adds nothing: the contacts it counts are told apart by the duplicates' memory
    // of them and numbered by next_qso_ alone, as the real import would add them.
    if (!options_.dry_run) {
      static_cast<data::LogRecord&>(f_.LOG) = d.log;
      if (!data::add_contact(f_.LOG, kHighestQso)) return fail();
      // Another position took the number meanwhile: this contact and the next ones go on after it.
      d.log.QSO_ID = f_.LOG.QSO_ID;
      next_qso_ = f_.LOG.QSO_ID + 1;
    }
    ++summary_.imported;
    for (std::string& w : d.warnings)
      listed(summary_.warned, summary_.more_warned, summary_.warning_groups, rec, std::move(w));
    if (d.log.FREQUENCY == 0 && band_of(0, d.unplaced) != 0) ++summary_.band_only;
    if (d.log.FREQUENCY > 0 && (d.log.FREQUENCY < kNear11m.first || d.log.FREQUENCY >= kNear11m.second))
      ++summary_.outside_11m;
    if (against_callsign) ++summary_.country_against_callsign;
    for (const std::string& n : d.dropped) count_field(summary_.dropped, n);
    for (const std::string& n : d.cut) count_field(summary_.cut, n);
  }

  // The contact with what it names, as the export finds it; the countries and channels read once
  // each, as the export reads them.
  Contact as_exported(const data::LogRecord& log, bool equipment_found) {
    Contact c;
    c.log = log;
    auto country = countries_by_id_.find(log.COU_ID);
    if (country == countries_by_id_.end()) {
      std::optional<data::CountryRecord> found;
      f_.COU.ID = log.COU_ID;
      f_.COU.read(f_.COU.ID_KY);
      if (f_.COU.error_code() == 0) found = static_cast<const data::CountryRecord&>(f_.COU);
      country = countries_by_id_.emplace(log.COU_ID, found).first;
    }
    c.country = country->second ? &*country->second : nullptr;
    c.equipment = equipment_found ? &static_cast<const data::EquipmentRecord&>(f_.EQU) : nullptr;
    auto channel = channels_.find(log.FREQUENCY);
    if (channel == channels_.end()) {
      std::string ch;
      f_.FRQ.FREQUENCY = log.FREQUENCY;
      f_.FRQ.read(f_.FRQ.FREQUENCY_KY);
      if (f_.FRQ.error_code() == 0 && f_.FRQ.CHANNEL != 0)
        ch = std::to_string(f_.FRQ.CHANNEL) + std::string(text::trim(f_.FRQ.A));
      channel = channels_.emplace(log.FREQUENCY, ch).first;
    }
    c.channel = channel->second;
    return c;
  }

  // The duplicate's news into the contact in the log's buffer, current: a sent or received date where it
  // has none (and a card to send with a sent date), the other fields it has none of by name.
  void update(const data::LogRecord& came) {
    data::LogFile& log = f_.LOG;
    bool changed = false;
    auto take_date = [&changed](int32_t& member, int32_t date) {
      if (member != 0 || date == 0) return false;
      member = date;
      return changed = true;
    };
    take_date(log.RX_QSL, came.RX_QSL);
    if (take_date(log.TX_QSL, came.TX_QSL) && text::clip(came.QSL) == "Yes") log.QSL = came.QSL;
    if (std::string fields(text::clip(log.ADIF_FIELDS)); add_new_fields(fields, text::clip(came.ADIF_FIELDS))) {
      log.ADIF_FIELDS = fields;
      changed = true;
    }
    if (!changed) {
      ++summary_.duplicates;
      return;
    }
    if (!options_.dry_run) {
      log.put();
      if (log.error_code() != 0) return fail();
    }
    ++summary_.updated;
  }

  // The logbook's error ends the import.
  void fail() { error_ = f_.LOG.path() + ": " + f_.LOG.error_text(); }

  void reject(const Record& rec, std::string reason) {
    listed(summary_.rejected, summary_.more_rejected, summary_.reject_groups, rec, std::move(reason));
  }

  static void listed(std::vector<Rejected>& list, size_t& more, std::map<std::string, ReasonGroup>& groups,
                     const Record& rec, std::string reason) {
    std::string kind = reason_kind(reason);
    auto it = groups.find(kind);
    if (it == groups.end()) it = groups.emplace(groups.size() >= kNamedFields ? kOtherReasons : kind, ReasonGroup{}).first;
    if (++it->second.count <= kFirstOfGroup) it->second.first.push_back(rec.number);
    if (list.size() < kListedRejects) list.push_back({rec.number, std::move(reason)});
    else ++more;
  }

  static void count_field(std::map<std::string, size_t>& counts, const std::string& name) {
    auto it = counts.find(name);
    if (it == counts.end() && counts.size() >= kNamedFields) it = counts.emplace(kOtherFields, 0).first;
    else if (it == counts.end()) it = counts.emplace(name, 0).first;
    ++it->second;
  }

  data::DataFiles& f_;
  const ImportOptions& options_;
  Countries countries_;
  Duplicates duplicates_;
  data::LogRecord blank_;
  std::map<int16_t, std::optional<data::CountryRecord>> countries_by_id_;
  std::map<int32_t, std::string> channels_;
  int32_t next_qso_ = 0;
  std::string error_;
  ImportSummary summary_;
};

}  // namespace

// The batch holds every add; should SQLite end it by itself (a full disk while a read spills the
// cache), every later operation of the log fails with that error, so nothing lands outside it
// and the import ends there. A dry run writes nothing and so opens no batch.
ImportResult import_adif(data::DataFiles& files, Input& input, const ImportOptions& options) {
  auto log_error = [&files] { return files.LOG.path() + ": " + files.LOG.error_text(); };
  std::optional<files::Transaction> batch;
  if (!options.dry_run) {
    batch.emplace(files.LOG);
    if (!batch->begun()) return {log_error(), {}};
  }
  Importer importer(files, options);
  InputWindow in(input);
  ParseResult parsed = parse_adif(in, [&](const Record& rec) { return importer.take(rec); });
  std::string error = importer.error();
  // A file not read to its end says why, though what was read of it may not be ADIF.
  if (error.empty() && !parsed.error.empty()) error = parsed.error;
  if (error.empty() && !parsed.adif) error = "not an ADIF file";
  if (batch && error.empty() && !batch->commit()) error = log_error();
  return {error, error.empty() ? std::move(importer.summary()) : ImportSummary{}};  // unwritten: rolled back
}

namespace {

// Each one a line (verbose, or few); else by reason with counts and the first record numbers.
void list_records(std::string& out, const std::vector<Rejected>& each, size_t more,
                  const std::map<std::string, ReasonGroup>& groups, bool verbose, const char* more_what) {
  if (verbose || each.size() + more <= kListedSingly) {
    for (const Rejected& r : each) out += "  record " + std::to_string(r.record) + ": " + r.reason + "\n";
    if (more) out += "  and " + std::to_string(more) + " more " + more_what + "\n";
    return;
  }
  for (const auto& [kind, g] : groups) {
    out += "  " + kind + ": " + std::to_string(g.count) + (g.count == 1 ? " record (" : " records (");
    for (size_t i = 0; i < g.first.size(); ++i) out += (i ? ", " : "") + std::to_string(g.first[i]);
    out += g.count > g.first.size() ? ", ...)\n" : ")\n";
  }
  out += "  (each record on a line of its own: --verbose)\n";
}

}  // namespace

std::string summary_text(const ImportSummary& s, bool dry_run, bool verbose) {
  std::string out;
  if (dry_run) out += "Dry run: nothing was written.\n";
  out += "Imported: " + std::to_string(s.imported) + "\n";
  out += "Skipped as duplicates: " + std::to_string(s.duplicates) + "\n";
  if (s.updated) out += "Updated: " + std::to_string(s.updated) + "\n";
  out += "Rejected: " + std::to_string(s.rejected.size() + s.more_rejected) + "\n";
  list_records(out, s.rejected, s.more_rejected, s.reject_groups, verbose, "records");
  if (size_t warned = s.warned.size() + s.more_warned) {
    out += "Taken with a warning: " + std::to_string(warned) + "\n";
    list_records(out, s.warned, s.more_warned, s.warning_groups, verbose, "warnings");
  }
  auto by_name = [&out](std::string_view title, const std::map<std::string, size_t>& counts) {
    if (counts.empty()) return;
    out += title;
    bool first = true;
    for (const auto& [name, n] : counts) {
      out += (first ? " " : ", ") + name + " " + std::to_string(n);
      first = false;
    }
    out += "\n";
  };
  by_name("Fields dropped:", s.dropped);
  by_name("Fields cut to fit:", s.cut);
  if (s.band_only) out += "With a BAND and no FREQ (the band kept): " + std::to_string(s.band_only) + "\n";
  if (s.outside_11m)
    out += "Far outside 11 m (below 25 MHz or from 30 MHz): " + std::to_string(s.outside_11m) + "\n";
  if (s.country_against_callsign)
    out += "COUNTRY named against the callsign's number: " + std::to_string(s.country_against_callsign) + "\n";
  return out;
}

}  // namespace talvex::exchange
