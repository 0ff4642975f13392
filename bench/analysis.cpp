// The log analysis over 1,000,000 contacts in 300 countries, every fifth confirmed: ANALYZE over
// the scripted console and over a real terminal (a pseudo-terminal whose output is counted),
// beside plain SQLite computing the same counters (one scan of the two columns it needs, the
// counts in memory, the countries rewritten in one transaction). And a walk of the whole
// logbook through the record layer, in record order and along CALLSIGN_KY, beside one stepping
// statement reading every column. The station is made once per run in a temporary directory
// removed at the end; TALVEX_BENCH_RECORDS=n makes a smaller logbook for a quick look.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/contacts.h"
#include "bench/floor.h"
#include "bench/pty.h"
#include "data/program.h"
#include "maintenance/procedures.h"
#include "runtime/console/console.h"
#include "runtime/terminal/terminal_backend.h"
#include "tests/support/script_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;
using Clock = std::chrono::steady_clock;

constexpr int kCountries = 300;

struct Station {
  fs::path root;
  Station() : root(bench::temp_station()) {
    data::DataFiles f(root);
    bench::create_files(f);
    bench::add_countries(f.COU, kCountries, "Country");
    auto start = Clock::now();
    std::mt19937 rng(42);
    f.LOG.begin();
    for (int32_t id = 1; id <= bench::record_count(); ++id) {
      bench::fill_contact(f.LOG, id, rng);
      if (id % 5 == 0) f.LOG.RX_QSL = f.LOG.DATE + 30;
      f.LOG.add();
    }
    f.LOG.commit();
    std::chrono::duration<double> took = Clock::now() - start;
    std::fprintf(stderr, "generated %d contacts in %d countries in %.1f s (%s)\n", bench::record_count(), kCountries,
                 took.count(), f.LOG.error_code() ? f.LOG.error_text().c_str() : "ok");
  }
  ~Station() { fs::remove_all(root); }
};

Station& station() {
  static Station s;
  return s;
}

fs::path file(const char* name) { return station().root / "DBDATA" / name; }

// The program's files opened over a console.
struct Opened {
  console::Console con;
  data::Program p;
  explicit Opened(console::Backend& backend) : con(backend), p(con, station().root) {
    for (files::RecordFile* f : p.files_in_opening_order()) f->open();
  }
};

// Counters that no analysis leaves, so that every run rewrites every country as the first does.
void make_counters_stale(data::Program& p) {
  p.COU.begin();
  p.COU.set_position();
  for (p.COU.next(); p.COU.error_code() == 0; p.COU.next()) {
    p.COU.WORKED_QSOS = p.COU.CONFIRMED_QSOS = 1;
    p.COU.put();
  }
  p.COU.commit();
}

void analyse(benchmark::State& state, data::Program& p) {
  for (auto _ : state) {
    state.PauseTiming();
    make_counters_stale(p);
    state.ResumeTiming();
    ANALYZE(p);
  }
  state.counters["contacts worked"] = p.MEM.TOTALS.TOT_WORKED_QSOS;
}

void BM_Analyze_Layer(benchmark::State& state) {
  console::ScriptBackend script;
  Opened o(script);
  analyse(state, o.p);
}

// --- The same on a pseudo-terminal: a thread drains and counts what the terminal receives, and
// the time the program spends presenting the screen is measured around the backend's present.

class TimedTerminal : public console::Backend {
 public:
  explicit TimedTerminal(terminal::TerminalBackend& t) : t_(t) {}
  void present(const console::ScreenImage& image) override {
    auto start = Clock::now();
    t_.present(image);
    presenting += Clock::now() - start;
    ++presents;
  }
  int read_key(int timeout) override { return t_.read_key(timeout); }
  int32_t clock() override { return t_.clock(); }
  int32_t today() override { return t_.today(); }
  void tone(int hz, int hundredths) override { t_.tone(hz, hundredths); }
  void beep(int hz, int hundredths) override { t_.beep(hz, hundredths); }
  std::chrono::duration<double> presenting{};
  int64_t presents = 0;

 private:
  terminal::TerminalBackend& t_;
};

void BM_Analyze_Terminal(benchmark::State& state) {
  bench::Pty pty;
  terminal::TerminalBackend terminal(pty.slave(), pty.slave());
  TimedTerminal timed(terminal);
  Opened o(timed);
  o.con.present();  // the first full screen, before the measurement
  int64_t bytes_before = pty.bytes();
  auto start = Clock::now();
  analyse(state, o.p);
  std::chrono::duration<double> total = Clock::now() - start;
  state.counters["bytes per run"] = static_cast<double>(pty.bytes() - bytes_before) / static_cast<double>(state.iterations());
  state.counters["presents per run"] = static_cast<double>(timed.presents) / static_cast<double>(state.iterations());
  state.counters["output share %"] = 100 * timed.presenting.count() / total.count();
}

// --- The floor: the two columns scanned in record order, counted in memory by country, each
// country rewritten once in one transaction and the totals summed.

void BM_Analyze_Floor(benchmark::State& state) {
  bench::Raw log(file("LOGBOOK.DAT")), cou(file("COUNTRY.DAT"));
  sqlite3_stmt* scan = log.prepare("SELECT COU_ID, RX_QSL FROM LOGBOOK ORDER BY RECNO");
  sqlite3_stmt* ids = cou.prepare("SELECT ID FROM COUNTRY ORDER BY RECNO");
  sqlite3_stmt* write = cou.prepare(
      "UPDATE COUNTRY SET WORKED_QSOS = ?2, WORKED = ?2 > 0, CONFIRMED_QSOS = ?3, CONFIRMED = ?3 > 0 WHERE ID = ?1");
  int64_t worked_total = 0;
  for (auto _ : state) {
    std::vector<std::array<int32_t, 2>> counts(1 << 16, {0, 0});
    while (sqlite3_step(scan) == SQLITE_ROW) {
      auto& c = counts[static_cast<uint16_t>(sqlite3_column_int(scan, 0))];
      ++c[0];
      c[1] += sqlite3_column_int(scan, 1) != 0;
    }
    sqlite3_reset(scan);
    worked_total = 0;
    cou.exec("BEGIN");
    while (sqlite3_step(ids) == SQLITE_ROW) {
      int id = sqlite3_column_int(ids, 0);
      const auto& c = counts[static_cast<uint16_t>(id)];
      sqlite3_bind_int(write, 1, id);
      sqlite3_bind_int(write, 2, c[0]);
      sqlite3_bind_int(write, 3, c[1]);
      sqlite3_step(write);
      sqlite3_reset(write);
      worked_total += c[0];
    }
    sqlite3_reset(ids);
    cou.exec("COMMIT");
  }
  state.counters["contacts worked"] = static_cast<double>(worked_total);
}

// For scale: the worked counts alone, by the country key's index.
void BM_Analyze_GroupBy(benchmark::State& state) {
  bench::Raw log(file("LOGBOOK.DAT"));
  sqlite3_stmt* s = log.prepare("SELECT COU_ID, count(*) FROM LOGBOOK GROUP BY COU_ID");
  for (auto _ : state) {
    while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(s, 1));
    sqlite3_reset(s);
  }
}

BENCHMARK(BM_Analyze_Layer)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_Analyze_Terminal)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_Analyze_Floor)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_Analyze_GroupBy)->Unit(benchmark::kSecond)->Iterations(3);

// --- A walk of the whole logbook: the layer's next() to the end, beside one statement stepped
// over every row reading every column.

void walk_layer(benchmark::State& state, bool along_callsign) {
  console::ScriptBackend script;
  Opened o(script);
  data::LogFile& log = o.p.LOG;
  int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    along_callsign ? log.set_position(log.CALLSIGN_KY) : log.set_position();
    for (log.next(); log.error_code() == 0; log.next()) ++rows;
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void walk_floor(benchmark::State& state, const char* order) {
  bench::Raw log(file("LOGBOOK.DAT"));
  sqlite3_stmt* s = log.prepare(std::string("SELECT * FROM LOGBOOK ORDER BY ") + order);
  int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (; sqlite3_step(s) == SQLITE_ROW; ++rows) bench::read_row(s);
    sqlite3_reset(s);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_WalkRecordOrder_Layer(benchmark::State& state) { walk_layer(state, false); }
void BM_WalkRecordOrder_Floor(benchmark::State& state) { walk_floor(state, "RECNO"); }
void BM_WalkCallsign_Layer(benchmark::State& state) { walk_layer(state, true); }
void BM_WalkCallsign_Floor(benchmark::State& state) { walk_floor(state, "CALLSIGN, QSO_ID, RECNO"); }

BENCHMARK(BM_WalkRecordOrder_Layer)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_WalkRecordOrder_Floor)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_WalkCallsign_Layer)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_WalkCallsign_Floor)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
