// ADIF export and import of 100,000 contacts, ADI and ADX, each beside a plain SQLite loop over
// the same rows in one transaction: reading every row in QSO-number order for the export,
// inserting every row into an empty logbook for the import. The parsers alone over the exported
// files give their throughput. The logbook is generated once per run in a temporary station.
// TALVEX_BENCH_RECORDS=n makes another size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/contacts.h"
#include "bench/floor.h"
#include "exchange/export.h"
#include "exchange/format.h"
#include "exchange/import.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;

int32_t contact_count() {
  const char* n = std::getenv("TALVEX_BENCH_RECORDS");
  return n ? std::atoi(n) : 100'000;
}

fs::path logbook(const fs::path& station) { return station / "DBDATA" / "LOGBOOK.DAT"; }

std::string export_to_memory(data::DataFiles& f, exchange::Format format) {
  std::string out;
  exchange::ExportOptions options{format, 0, 0, "20261222 120000", {}, {}};
  exchange::export_adif(f, options, [&out](std::string_view b) {
    out += b;
    return true;
  });
  return out;
}

// The generated logbook with its countries, and its two exports.
struct Source {
  fs::path root = bench::temp_station();
  std::string adi, adx;
  Source() {
    data::DataFiles f(root);
    bench::create_files(f);
    bench::add_countries(f.COU, 300, "Country", true);
    std::mt19937 rng(42);
    f.LOG.begin();
    for (int32_t id = 1; id <= contact_count(); ++id) {
      bench::fill_contact(f.LOG, id, rng);
      f.LOG.add();
    }
    f.LOG.commit();
    adi = export_to_memory(f, exchange::Format::ADI);
    adx = export_to_memory(f, exchange::Format::ADX);
    std::fprintf(stderr, "%d contacts: ADI %.1f MB, ADX %.1f MB\n", contact_count(), adi.size() / 1e6,
                 adx.size() / 1e6);
  }
  ~Source() { fs::remove_all(root); }
};

Source& source() {
  static Source s;
  return s;
}

void BM_Export(benchmark::State& state, exchange::Format format) {
  data::DataFiles f(source().root);
  for (files::RecordFile* file : f.files_in_opening_order()) file->open();
  size_t bytes = 0;
  for (auto _ : state) bytes = export_to_memory(f, format).size();
  state.counters["contacts/s"] = benchmark::Counter(contact_count(), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Every row in QSO-number order, every column read: what any export must do at the least.
void BM_ReadAll_Sqlite(benchmark::State& state) {
  bench::Raw raw(logbook(source().root));
  sqlite3_stmt* all = raw.prepare("SELECT * FROM LOGBOOK ORDER BY QSO_ID");
  for (auto _ : state) {
    while (sqlite3_step(all) == SQLITE_ROW) bench::read_row(all);
    sqlite3_reset(all);
  }
  state.counters["contacts/s"] = benchmark::Counter(contact_count(), benchmark::Counter::kIsIterationInvariantRate);
}

// An empty station made for each iteration, outside the timing.
struct EmptyStation {
  fs::path root = bench::temp_station();
  EmptyStation() {
    data::DataFiles f(root);
    bench::create_files(f);
    bench::add_countries(f.COU, 300, "Country", true);
  }
  ~EmptyStation() { fs::remove_all(root); }
};

void BM_Import(benchmark::State& state, exchange::Format format) {
  const std::string& file = format == exchange::Format::ADX ? source().adx : source().adi;
  for (auto _ : state) {
    state.PauseTiming();
    EmptyStation station;
    {
      data::DataFiles f(station.root);
      for (files::RecordFile* file_ : f.files_in_opening_order()) file_->open();
      state.ResumeTiming();
      exchange::ImportResult r = exchange::import_adif(f, file);
      state.PauseTiming();
      if (!r.error.empty() || r.summary.imported != static_cast<size_t>(contact_count()))
        state.SkipWithError("import incomplete");
    }
    state.ResumeTiming();
  }
  state.counters["contacts/s"] = benchmark::Counter(contact_count(), benchmark::Counter::kIsIterationInvariantRate);
}

// The same rows inserted into an empty logbook (the layer's tables and indexes) by one prepared
// statement in one transaction: what any import must do at the least.
void BM_InsertAll_Sqlite(benchmark::State& state) {
  std::vector<std::vector<std::string>> rows;
  {
    bench::Raw raw(logbook(source().root));
    sqlite3_stmt* all = raw.prepare("SELECT * FROM LOGBOOK ORDER BY QSO_ID");
    while (sqlite3_step(all) == SQLITE_ROW) {
      std::vector<std::string>& row = rows.emplace_back();
      for (int c = 1; c < sqlite3_column_count(all); ++c) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(all, c));
        row.emplace_back(t ? t : "");
      }
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    EmptyStation station;
    {
      bench::Raw raw(logbook(station.root));
      std::string sql = "INSERT INTO LOGBOOK VALUES (NULL";
      for (size_t c = 0; c < rows.front().size(); ++c) sql += ", ?";
      sqlite3_stmt* insert = raw.prepare(sql + ")");
      state.ResumeTiming();
      raw.exec("BEGIN");
      for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c)
          sqlite3_bind_text(insert, static_cast<int>(c + 1), row[c].data(), static_cast<int>(row[c].size()),
                            SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
      raw.exec("COMMIT");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["contacts/s"] = benchmark::Counter(contact_count(), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Parse(benchmark::State& state, exchange::Format format) {
  const std::string& file = format == exchange::Format::ADX ? source().adx : source().adi;
  size_t records = 0;
  for (auto _ : state) {
    records = 0;
    exchange::parse_adif(file, [&records](const exchange::Record&) {
      ++records;
      return true;
    });
  }
  if (records != static_cast<size_t>(contact_count())) state.SkipWithError("records lost");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}

BENCHMARK_CAPTURE(BM_Export, adi, exchange::Format::ADI)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Export, adx, exchange::Format::ADX)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadAll_Sqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Import, adi, exchange::Format::ADI)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Import, adx, exchange::Format::ADX)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_InsertAll_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_Parse, adi, exchange::Format::ADI)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_Parse, adx, exchange::Format::ADX)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
