// The log analysis: the country statistics table TBLCOU1A and the analysis ANALYZE behind its F2.
//
// ANALYZE rebuilds the four counters of every country from the logbook in three phases, each
// counting its records in the analysis window: it reads the countries (their counters zeroed in
// memory), reads the logbook once in record order counting each contact towards its country in
// memory, then reads the countries again, rewriting each whose counters changed and summing the
// totals. A contact whose country is 0 or no longer exists counts towards none. The rewrite is
// one transaction: an analysis cut off by a crash leaves the counters as they were or as a
// complete run leaves them, and a failed read or write rolls it back and says so in the stop
// dialog. The window is sent to the terminal at a bounded rate, not for every record, so that
// the output never weighs on the run; each phase's final count is always shown.
//
// On a shared log the whole analysis is one EXCLUSIVE batch of the countries (one state of them,
// and no other position's analysis in between: a second waits for the first to end) and the
// logbook is counted in one SNAPSHOT of it, so the counters are those of one state of the log,
// whatever the other positions add meanwhile. The logbook's snapshot is taken after the
// countries' (each file has its own connection): a contact of a country added in between counts
// towards none, as one of a deleted country does.
#include <string>
#include <string_view>
#include <vector>

#include "engines/browse.h"
#include "engines/failure.h"
#include "engines/skeleton.h"
#include "logbook/procedures.h"
#include "maintenance/procedures.h"
#include "reference/country_row.h"
#include "runtime/console/keys.h"
#include "runtime/console/palette.h"
#include "runtime/console/window.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {
namespace {

constexpr const char* kZeroing = "ZEROING QSO COUNT IN COUNTRY DATABASE: ";
constexpr const char* kCountingLog = "ANALYZING LOGBOOK DATABASE: ";
constexpr const char* kCountingCountries = "ANALYZING COUNTRY DATABASE: ";
constexpr const char* kLogReadFailure = "Ved lesing fra LOGBOOK";
constexpr const char* kCountryReadFailure = "Ved lesing fra COUNTRY";
constexpr const char* kCountryWriteFailure = "Ved endring i COUNTRY";
constexpr console::NumberPicture kCount{.digits = 7};

// The counts of one country's contacts.
struct Counters {
  int32_t worked = 0, confirmed = 0;
};

bool holds(const data::CountryRecord& c, Counters n) {
  return c.WORKED_QSOS == n.worked && c.WORKED == (n.worked > 0) && c.CONFIRMED_QSOS == n.confirmed &&
         c.CONFIRMED == (n.confirmed > 0);
}

void store(data::CountryRecord& c, Counters n) {
  c.WORKED_QSOS = n.worked;
  c.WORKED = n.worked > 0;
  c.CONFIRMED_QSOS = n.confirmed;
  c.CONFIRMED = n.confirmed > 0;
}

void add_to_totals(data::Totals& t, const data::CountryRecord& c) {
  t.TOT_WORKED_QSOS += c.WORKED_QSOS;
  t.TOT_CONFIRMED_QSOS += c.CONFIRMED_QSOS;
  t.TOT_WORKED += c.WORKED;
  t.TOT_CONFIRMED += c.CONFIRMED;
}

// The totals from the counters as stored, read in record order.
void compute_totals(data::Program& p) {
  p.MEM.TOTALS = {};
  p.COU.set_position();
  for (p.COU.next(); p.COU.error_code() == 0; p.COU.next()) add_to_totals(p.MEM.TOTALS, p.COU);
}

// The contacts counted per country, for the countries the file holds. COU:ID is 16 bits, so a
// table over every possible number finds a contact's country in one step.
class Tally {
 public:
  Tally() : slot_(1 << 16, kNone) {}
  void add_country(int16_t id) {
    slot_[index(id)] = static_cast<int32_t>(counts_.size());
    counts_.emplace_back();
  }
  void count(int16_t country, bool confirmed) {
    int32_t s = slot_[index(country)];
    if (s == kNone) return;  // country 0, or one deleted since: counted towards none
    Counters& c = counts_[static_cast<size_t>(s)];
    ++c.worked;
    c.confirmed += confirmed;
  }
  Counters of(int16_t id) const {
    int32_t s = slot_[index(id)];
    return s == kNone ? Counters{} : counts_[static_cast<size_t>(s)];
  }

 private:
  static constexpr int32_t kNone = -1;
  static size_t index(int16_t id) { return static_cast<uint16_t>(id); }
  std::vector<int32_t> slot_;
  std::vector<Counters> counts_;
};

// The analysis window: a phase text and its count, centred in the 50-character field. A phase
// shows its count 0 at its start and its final count at its end; in between the screen goes to
// the terminal only when kRefresh hundredths have passed, looked at every kStride records.
class Progress {
 public:
  explicit Progress(console::Console& con) : con_(con), window_(con, 11, 14, 4, 55, console::kBusyAttr) {
    window_.frame(1, 1, 3, 54, console::FrameStyle::Single);
    con_.cursor_off();
  }
  void start(std::string_view phase) {
    phase_ = phase;
    count_ = 0;
    show();
  }
  void step() {
    if (++count_ % kStride == 0 && due()) show();
  }
  void finish() { show(); }
  void close() { window_.close(); }

 private:
  static constexpr int32_t kStride = 256, kRefresh = 10;
  bool due() {
    int32_t now = con_.clock();
    return now - shown_at_ >= kRefresh || now < shown_at_;  // past midnight
  }
  void show() {
    window_.write(2, 3, text::centre(phase_ + std::to_string(count_), 50));
    con_.present();
    shown_at_ = con_.clock();
  }

  console::Console& con_;
  console::Window window_;
  std::string phase_;
  int32_t count_ = 0;
  int32_t shown_at_ = 0;
};

class Analysis {
 public:
  explicit Analysis(data::Program& p) : p_(p), progress_(p.con) {}
  void run();

 private:
  bool read_countries();
  bool count_logbook();
  bool rewrite_countries();
  // Whether the walk of file ended at its end, not on a failure (which where then names).
  bool walked(files::RecordFile& file, const char* where);
  bool failed(const char* where);

  data::Program& p_;
  Progress progress_;
  Tally tally_;
  std::string failure_;
};

bool Analysis::failed(const char* where) {
  failure_ = engines::failure_text(p_.FILES.error_text(), where);
  return false;
}

bool Analysis::walked(files::RecordFile& file, const char* where) {
  if (file.error_code() != files::RECORD_NOT_AVAILABLE) return failed(where);
  progress_.finish();
  return true;
}

bool Analysis::read_countries() {
  progress_.start(kZeroing);
  p_.COU.set_position();
  for (p_.COU.next(); p_.COU.error_code() == 0; p_.COU.next()) {
    progress_.step();
    tally_.add_country(p_.COU.ID);
  }
  return walked(p_.COU, kCountryReadFailure);
}

// The walk reads only the two fields it counts: most of its time was decoding the others.
bool Analysis::count_logbook() {
  progress_.start(kCountingLog);
  files::Snapshot one_state(p_.LOG);
  if (!one_state.begun()) return failed(kLogReadFailure);
  files::FieldsRead two_fields(p_.LOG, {&p_.LOG.COU_ID, &p_.LOG.RX_QSL});
  p_.LOG.set_position();
  for (p_.LOG.next(); p_.LOG.error_code() == 0; p_.LOG.next()) {
    progress_.step();
    tally_.count(p_.LOG.COU_ID, p_.LOG.RX_QSL != 0);
  }
  return walked(p_.LOG, kLogReadFailure);
}

// Inside the transaction: a country is rewritten only when its counters change, so a second
// analysis of an unchanged logbook writes nothing.
bool Analysis::rewrite_countries() {
  progress_.start(kCountingCountries);
  p_.MEM.TOTALS = {};
  p_.COU.set_position();
  for (p_.COU.next(); p_.COU.error_code() == 0; p_.COU.next()) {
    progress_.step();
    Counters counted = tally_.of(p_.COU.ID);
    if (!holds(p_.COU, counted)) {
      store(p_.COU, counted);
      p_.COU.put();
      if (p_.COU.error_code() != 0) return failed(kCountryWriteFailure);
    }
    add_to_totals(p_.MEM.TOTALS, p_.COU);
  }
  return walked(p_.COU, kCountryReadFailure);
}

void Analysis::run() {
  bool done;
  {
    files::Transaction batch(p_.COU, files::Batch::EXCLUSIVE);
    done = batch.begun() ? read_countries() && count_logbook() && rewrite_countries() : failed(kCountryWriteFailure);
    if (done) done = batch.commit() || failed(kCountryWriteFailure);
  }  // a batch not written is rolled back here, the failure's text kept
  progress_.close();
  if (done) return;
  compute_totals(p_);  // of the counters as they stand again
  p_.con.stop_dialog(failure_);
}

// --- The statistics table.

std::string count_text(int32_t n) { return text::format_number(n, kCount); }

engines::Frame statistics_frame() {
  std::vector<engines::Column> columns = reference::country_columns();
  columns.insert(columns.end(), {{56, "Wkd-QSO", 7}, {64, "Cnf-QSO", 7}});
  engines::Frame f = engines::table_frame(
      "TBLCOU1A", {.row = 2, .col = 4, .rows = 23, .cols = 74, .attr = console::kTableAttr}, 0,
      "COUNTRY TABLE (Sorted by Country)", columns,
      {{19, 23, "PgUp, PgDn, Home, End, ↑, ↓"},
       {20, 9, "F1 = Help, F2 = Analyze logbook, Enter = QSO pro Country."}});
  f.texts.push_back({15, 4, engines::dotted("QSO's worked/confirmed", 4, 54)});
  f.texts.push_back({16, 4, engines::dotted("Countries worked/confirmed", 4, 54)});
  return f;
}

engines::Table statistics_table(data::Program& p) {
  engines::Table t;
  t.frame = statistics_frame();
  t.file = &p.COU;
  t.key = p.COU.COUNTRY_KY;
  t.components = {&p.COU.COUNTRY};
  t.search = {.label = {6, 4, "Search by Country:"}, .row = 6, .col = 23, .length = 25};
  t.list = {.row = 9, .col = 4, .rows = 6, .width = 67};
  t.row = [&p] {
    return reference::country_row(p.COU, 67)
        .put(56, count_text(p.COU.WORKED_QSOS))
        .put(64, count_text(p.COU.CONFIRMED_QSOS))
        .str();
  };
  // The logbook by country is the "update" of a row: Enter (ACTION 2), Ins (1, on a new
  // country number, so it opens on no contacts) and Del (3) all list the row's country.
  t.update = TBLLOG4;
  t.numbering = engines::Table::Numbering{p.COU.ID_KY, p.COU.ID};
  t.keys = {{keys::F(2), ANALYZE}};
  const data::Totals& sum = p.MEM.TOTALS;
  t.displays = {{.row = 15, .col = 56, .width = 7, .source = [&sum] { return count_text(sum.TOT_WORKED_QSOS); }},
                {.row = 15, .col = 64, .width = 7, .source = [&sum] { return count_text(sum.TOT_CONFIRMED_QSOS); }},
                {.row = 16, .col = 56, .width = 7, .source = [&sum] { return count_text(sum.TOT_WORKED); }},
                {.row = 16, .col = 64, .width = 7, .source = [&sum] { return count_text(sum.TOT_CONFIRMED); }}};
  t.on_open = compute_totals;
  return t;
}

}  // namespace

void ANALYZE(data::Program& p) {
  MORSE(p, "R");
  Analysis(p).run();
  PUTKBD2(p, "");
  MORSE(p, "K");
}

void TBLCOU1A(data::Program& p) { engines::run_table(p, statistics_table(p)); }

}  // namespace talvex
