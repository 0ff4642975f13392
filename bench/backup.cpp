// The backup of a station of 1,000,000 contacts (TALVEX_BENCH_RECORDS for fewer): make_backup
// (every file copied by the backup API in steps, each copy checked with integrity_check and
// synced, the folder renamed) beside the sqlite3 shell's .backup of the same files, the floor of
// a copy by SQLite with no check. The station is generated once per run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/contacts.h"
#include "runtime/backup/backup.h"

namespace {

namespace fs = std::filesystem;
using namespace talvex;

struct Station {
  fs::path root = bench::temp_station();
  std::vector<std::string> names;
  Station() {
    data::DataFiles f(root);
    bench::create_files(f);
    bench::add_countries(f.COU, 300, "Country", true);
    bench::generate_contacts(f.LOG);
    for (files::RecordFile* file : f.files_in_opening_order()) names.push_back(fs::path(file->path()).filename());
  }
  ~Station() { fs::remove_all(root); }
};

Station& station() {
  static Station s;
  return s;
}

void BM_Backup(benchmark::State& state) {
  Station& s = station();
  for (auto _ : state) {
    backup::BackupResult r = backup::make_backup(s.root / "DBDATA", s.names, s.root / "BACKUP");
    if (r.outcome != backup::Outcome::DONE) state.SkipWithError(r.error.c_str());
    state.PauseTiming();
    fs::remove_all(s.root / "BACKUP");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(s.root / "DBDATA/LOGBOOK.DAT")));
}

// The sqlite3 shell's .backup of each file into a folder, without a check or a sync.
void BM_Sqlite3ShellBackup(benchmark::State& state) {
  Station& s = station();
  for (auto _ : state) {
    fs::create_directories(s.root / "SHELL");
    for (const std::string& n : s.names) {
      std::string cmd = "sqlite3 '" + (s.root / "DBDATA" / n).string() + "' \".backup '" +
                        (s.root / "SHELL" / n).string() + "'\"";
      if (std::system(cmd.c_str()) != 0) state.SkipWithError("sqlite3 .backup failed");
    }
    state.PauseTiming();
    fs::remove_all(s.root / "SHELL");
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Sqlite3ShellBackup)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK_MAIN();
