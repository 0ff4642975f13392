// Start-up to the main menu: the start-up screen, the eight files opened in order, the main menu
// with its station panel, then Esc. A logbook of 1,000,000 contacts against an empty one (the
// baseline): opening a file must not depend on how much it holds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/shell.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/text/strings.h"
#include "tests/support/script_backend.h"

namespace {

using namespace talvex;

// A station directory with its eight files, the logbook holding contacts records.
class Station {
 public:
  explicit Station(int contacts) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "talvex-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    std::filesystem::create_directory(root_ / "DBDATA");
    console::ScriptBackend script;
    console::Console con(script);
    data::Program p(con, root_);
    for (files::RecordFile* f : p.files_in_opening_order()) f->create();
    fill(p.LOG, contacts);
  }
  ~Station() { std::filesystem::remove_all(root_); }
  const std::filesystem::path& root() const { return root_; }

 private:
  static void fill(data::LogFile& log, int contacts) {
    log.begin();
    for (int i = 1; i <= contacts; ++i) {
      log.clear();
      log.QSO_ID = i;
      log.DATE = 80000 + i / 50;
      log.START_TIME = 1 + (i % 8640) * 1000;
      log.CALLSIGN = std::to_string(i % 97) + "AT" + std::to_string(i);
      log.OPERATOR = "Operator " + std::to_string(i % 5003);
      log.COU_ID = static_cast<int16_t>(i % 300);
      log.add();
    }
    log.commit();
  }
  std::filesystem::path root_;
};

void run_startup(benchmark::State& state, const Station& station) {
  for (auto _ : state) {
    console::ScriptBackend script;
    script.key(keys::kEsc);
    console::Console con(script);
    data::Program p(con, station.root());
    console::run_program(con, [&p] { TALVEX(p); });
  }
  data::DataFiles files(station.root());
  files.LOG.open();
  state.counters["contacts"] = files.LOG.count();
}

void BM_StartupEmptyLogbook(benchmark::State& state) {
  static Station station(0);
  run_startup(state, station);
}

void BM_StartupMillionContacts(benchmark::State& state) {
  static Station station(1'000'000);
  run_startup(state, station);
}

BENCHMARK(BM_StartupEmptyLogbook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupMillionContacts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
