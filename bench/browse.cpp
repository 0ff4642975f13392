// The browse-table engine over a logbook of 1,000,000 contacts in callsign order (11 rows, the
// logbook tables' page), each page operation beside the bare SQLite seeks it needs on the same
// database: one seek per row read, one more to step past the page's edge, one to find a search
// value. The logbook is made once per run in a temporary directory removed at the end.
// TALVEX_BENCH_RECORDS=n makes a smaller logbook for a quick look.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/contacts.h"
#include "bench/page_driver.h"
#include "engines/browse.h"
#include "engines/browse_page.h"
#include "runtime/files/key_order.h"
#include "runtime/text/strings.h"
#include "tests/support/script_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;

constexpr int kRows = 11;

using bench::callsign;
using bench::record_count;

struct Station {
  fs::path root;
  Station() : root(bench::temp_station()) {
    data::DataFiles f(root);
    bench::create_files(f);
    std::mt19937 rng(42);
    f.LOG.begin();
    for (int32_t id = 1; id <= record_count(); ++id) {
      f.LOG.clear();
      f.LOG.QSO_ID = id;
      f.LOG.CALLSIGN = callsign(rng);
      f.LOG.OPERATOR = "Operator " + std::to_string(rng() % 50000);
      f.LOG.MODE = "FM";
      f.LOG.add();
    }
    f.LOG.commit();
    std::fprintf(stderr, "generated %d contacts (%s)\n", record_count(), f.LOG.error_code() ? f.LOG.error_text().c_str() : "ok");
  }
  ~Station() { fs::remove_all(root); }
};

Station& station() {
  static Station s;
  return s;
}

long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A logbook table by callsign, its page driven directly.
engines::Table callsign_table(data::Program& p) {
  engines::Table t;
  t.frame = {.tag = "TBLLOG2", .window = {1, 1, 25, 80, 0x3F}, .title = "LOGBOOK TABLE (Sorted by Callsign)"};
  t.file = &p.LOG;
  t.key = p.LOG.CALLSIGN_KY;
  t.components = {&p.LOG.CALLSIGN, &p.LOG.QSO_ID};
  t.search = {.label = {6, 3, "Search by Callsign:"}, .row = 6, .col = 23, .length = 13};
  t.list = {.row = 9, .col = 3, .rows = kRows, .width = 76};
  t.row = [&p] {
    return engines::RowText(3, 76)
        .put(3, engines::format_number(p.LOG.QSO_ID, {.digits = 7, .zeros = true}))
        .put(29, p.LOG.MODE).put(33, p.LOG.CALLSIGN).put(47, p.LOG.OPERATOR.str().substr(0, 8))
        .str();
  };
  return t;
}

struct Engine : bench::PageDriver {
  Engine() : PageDriver(station().root, callsign_table) {}
};

// A plain connection set up as the layer sets up its own, with the two seeks along the key.
struct Raw {
  sqlite3* db = nullptr;
  sqlite3_stmt* next = nullptr;
  sqlite3_stmt* previous = nullptr;
  sqlite3_stmt* last = nullptr;
  std::string call;
  int64_t id = 0;

  Raw() {
    sqlite3_open_v2((station().root / "DBDATA" / "LOGBOOK.DAT").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    files::register_key_order(db);
    sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    const char* cols = "SELECT * FROM LOGBOOK ";
    sqlite3_prepare_v2(db, (std::string(cols) + "WHERE (CALLSIGN, QSO_ID) > (?1, ?2) ORDER BY CALLSIGN, QSO_ID LIMIT 1").c_str(), -1, &next, nullptr);
    sqlite3_prepare_v2(db, (std::string(cols) + "WHERE (CALLSIGN, QSO_ID) < (?1, ?2) ORDER BY CALLSIGN DESC, QSO_ID DESC LIMIT 1").c_str(), -1, &previous, nullptr);
    sqlite3_prepare_v2(db, (std::string(cols) + "ORDER BY CALLSIGN DESC, QSO_ID DESC LIMIT 1").c_str(), -1, &last, nullptr);
  }
  ~Raw() {
    sqlite3_finalize(next);
    sqlite3_finalize(previous);
    sqlite3_finalize(last);
    sqlite3_close(db);
  }
  // One seek from (call, id), reading every column of the row found and moving there.
  bool seek(sqlite3_stmt* s) {
    sqlite3_bind_text(s, 1, call.data(), static_cast<int>(call.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, id);
    bool found = sqlite3_step(s) == SQLITE_ROW;
    if (found) {
      for (int c = 0; c < sqlite3_column_count(s); ++c) benchmark::DoNotOptimize(sqlite3_column_text(s, c));
      call = reinterpret_cast<const char*>(sqlite3_column_text(s, 14));
      id = sqlite3_column_int64(s, 1);
    }
    sqlite3_reset(s);
    return found;
  }
  void seeks(sqlite3_stmt* s, int n) {
    for (int i = 0; i < n && seek(s); ++i) {}
  }
  // The last entry of the key, read: previous seeks go on from there.
  Raw& at_last() {
    seek(last);
    return *this;
  }
  Raw& from(std::string c, int64_t i) {
    call = std::move(c);
    id = i;
    return *this;
  }
};

// Runs op on the page of a table opened on its first page, once per iteration.
template <class Op>
void run_engine(benchmark::State& state, Op op) {
  Engine e;
  e.page->first();
  for (auto _ : state) op(*e.page);
  state.counters["max_rss_MB"] = static_cast<double>(max_rss_kb()) / 1024;
}

// --- first page: N reads from the start of the key

void BM_FirstPage_Engine(benchmark::State& state) { run_engine(state, [](engines::Page& p) { p.first(); }); }
void BM_FirstPage_Seeks(benchmark::State& state) {
  Raw r;
  for (auto _ : state) r.from("", 0).seeks(r.next, kRows);
}

// --- PgDn: past the last row, then N reads

void BM_PgDn_Engine(benchmark::State& state) {
  run_engine(state, [](engines::Page& p) {
    p.set_next();
    p.next_page();
  });
}
void BM_PgDn_Seeks(benchmark::State& state) {
  Raw r;
  for (auto _ : state) r.seeks(r.next, kRows + 1);
}

// --- Down: past the last row, one read, the list scrolled

void BM_Down_Engine(benchmark::State& state) { run_engine(state, [](engines::Page& p) { p.step(true); }); }
void BM_Down_Seeks(benchmark::State& state) {
  Raw r;
  for (auto _ : state) r.seeks(r.next, 2);
}

// --- Ctrl-PgDn: N reads back from the end of the key

void BM_LastPage_Engine(benchmark::State& state) { run_engine(state, [](engines::Page& p) { p.last(); }); }
void BM_LastPage_Seeks(benchmark::State& state) {
  Raw r;
  for (auto _ : state) r.at_last().seeks(r.previous, kRows - 1);
}

// --- one search keystroke (after its wait): find the value, step back, N reads

void BM_Search_Engine(benchmark::State& state) {
  std::mt19937 rng(7);
  run_engine(state, [&rng](engines::Page& p) { p.search(callsign(rng).substr(0, 4)); });
}
void BM_Search_Seeks(benchmark::State& state) {
  Raw r;
  std::mt19937 rng(7);
  for (auto _ : state) {
    r.from(callsign(rng).substr(0, 4), 0).seek(r.next);
    r.seek(r.previous);
    r.seeks(r.next, kRows);
  }
}

// PgDn and Down walk on through the key; a fixed count keeps them away from its end.
BENCHMARK(BM_FirstPage_Engine);
BENCHMARK(BM_FirstPage_Seeks);
BENCHMARK(BM_PgDn_Engine)->Iterations(20000);
BENCHMARK(BM_PgDn_Seeks)->Iterations(20000);
BENCHMARK(BM_Down_Engine)->Iterations(100000);
BENCHMARK(BM_Down_Seeks)->Iterations(100000);
BENCHMARK(BM_LastPage_Engine);
BENCHMARK(BM_LastPage_Seeks);
BENCHMARK(BM_Search_Engine);
BENCHMARK(BM_Search_Seeks);

}  // namespace

BENCHMARK_MAIN();
