// REINDEX of a logbook of 1,000,000 contacts with every tenth deleted, chosen in the reindex
// menu over the scripted console, beside plain SQLite on the same file: a VACUUM, and every index
// rebuilt from the table then a VACUUM (both keep the record numbers). Each iteration packs a
// fresh copy of the logbook; the logbook is made once per run in a temporary directory removed at
// the end.
// TALVEX_BENCH_RECORDS=n makes a smaller logbook for a quick look.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/contacts.h"
#include "bench/floor.h"
#include "data/program.h"
#include "maintenance/procedures.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "tests/support/script_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;

fs::path logbook(const fs::path& station) { return station / "DBDATA" / "LOGBOOK.DAT"; }

// The generated logbook, and a station directory that each iteration packs a copy of it in.
struct Stations {
  fs::path root, original, work;
  Stations() {
    std::string tmpl = (fs::temp_directory_path() / "talvex-bench-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    original = root / "original";
    work = root / "work";
    fs::create_directories(original / "DBDATA");
    {
      data::DataFiles f(original);
      f.LOG.create();
      bench::generate_contacts(f.LOG);
    }
    bench::Raw(logbook(original)).exec("DELETE FROM LOGBOOK WHERE RECNO % 10 = 0");
    std::fprintf(stderr, "every tenth deleted: %.0f MB\n", static_cast<double>(fs::file_size(logbook(original))) / 1e6);
  }
  ~Stations() { fs::remove_all(root); }

  // A fresh copy of the logbook to pack.
  const fs::path& copy() {
    fs::remove_all(work);
    fs::create_directories(work / "DBDATA");
    fs::copy_file(logbook(original), logbook(work));
    return work;
  }
};

Stations& stations() {
  static Stations s;
  return s;
}

void report_size(benchmark::State& state) {
  state.counters["MB after"] = static_cast<double>(fs::file_size(logbook(stations().work))) / 1e6;
}

void BM_Reindex(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    console::ScriptBackend script;
    console::Console con(script);
    data::Program p(con, stations().copy());
    p.LOG.open();
    script.key(keys::kEnter).key(keys::kCtrlEsc);  // "Logbook", the first item
    state.ResumeTiming();
    MNUREIDX(p);
    state.PauseTiming();
    if (p.LOG.count() != bench::record_count() - bench::record_count() / 10) state.SkipWithError("not packed");
    p.LOG.close();
    state.ResumeTiming();
  }
  report_size(state);
}

// Plain SQLite on a fresh copy: the statements run in one timed stretch, the connection opened
// and closed outside it (the close checkpoints the WAL, as the logbook's does).
void sqlite_floor(benchmark::State& state, const std::vector<std::string>& statements) {
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<bench::Raw> raw;
    raw.emplace(logbook(stations().copy()));
    state.ResumeTiming();
    for (const std::string& sql : statements) raw->exec(sql);
    state.PauseTiming();
    raw.reset();
    state.ResumeTiming();
  }
  report_size(state);
}

// Compaction alone: VACUUM copies the index b-trees as they are.
void BM_Vacuum_Sqlite(benchmark::State& state) { sqlite_floor(state, {"VACUUM"}); }
// Every index built again from the table, then compacted: the keys rebuilt from the data, as a
// pack does, without renumbering the records.
void BM_RebuildVacuum_Sqlite(benchmark::State& state) { sqlite_floor(state, {"REINDEX LOGBOOK", "VACUUM"}); }

BENCHMARK(BM_Reindex)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vacuum_Sqlite)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildVacuum_Sqlite)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
