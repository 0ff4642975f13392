// The entry form with a rig beside the same form without one: opening it on a new contact, and
// 100 keystrokes typed and rubbed out in the callsign field (the rig must cost them nothing); and
// the time from a frequency change on the rig (a rigctld of Hamlib's dummy rig, changed by
// rigctl as another program would) to the form showing it, with the rig's default poll.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/contacts.h"
#include "data/program.h"
#include "logbook/procedures.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/rig/rig.h"
#include "tests/support/command.h"
#include "tests/support/rigctld.h"
#include "tests/support/script_backend.h"

namespace talvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Station {
  fs::path root = bench::temp_station();
  Station() {
    data::DataFiles f(root);
    bench::create_files(f);
    f.SYS.clear();
    f.SYS.CALLSIGN = "LA9XYZ";
    f.SYS.CREATE_MODE = "RealTime";
    f.SYS.DEF_MODE = "FM";
    f.SYS.add();
    f.FRQ.clear();
    f.FRQ.FREQUENCY = 27185;
    f.FRQ.CHANNEL = 19;
    f.FRQ.add();
  }
  ~Station() { fs::remove_all(root); }
};

// A program over the station, its settings read, with the dummy rig in the process or none.
struct Bench {
  Station station;
  console::ScriptBackend script;
  console::Console con{script};
  std::unique_ptr<rig::Rig> rig;
  data::Program p{con, station.root};
  explicit Bench(bool with_rig) {
    for (files::RecordFile* f : p.files_in_opening_order()) f->open();
    p.SYS.read(data::SETTINGS_RECORD);
    if (!with_rig) return;
    rig = std::make_unique<rig::Rig>(rig::RigSettings{.model = rig::kDummyModel});
    rig->tune(27'185'000);
    rig->wait_for([](const rig::Reading& r) { return r.hz == 27'185'000; }, 10s);
    p.rig = rig.get();
  }
  ~Bench() { p.rig = nullptr; }
  void form() {
    p.LOG.clear();
    p.LOG.QSO_ID = 1;
    p.ACTION = data::ADD;
    UPDLOG(p);
  }
};

void BM_FormOpen(benchmark::State& state) {
  Bench b(state.range(0) != 0);
  for (auto _ : state) {
    b.script.key(keys::kCtrlEsc);
    b.form();
  }
}
BENCHMARK(BM_FormOpen)->ArgName("rig")->Arg(0)->Arg(1);

void BM_Keystrokes(benchmark::State& state) {
  Bench b(state.range(0) != 0);
  constexpr int kKeys = 100;
  for (auto _ : state) {
    for (int i = 0; i < kKeys / 2; ++i) b.script.key('A').key(keys::kBackspace);
    b.script.key(keys::kCtrlEsc);
    b.form();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Keystrokes)->ArgName("rig")->Arg(0)->Arg(1);

// From rigctl's change of the rig's frequency to the form's screen showing it.
void BM_RigChangeToScreen(benchmark::State& state) {
  if (!testing::Rigctld::installed()) {
    state.SkipWithError("rigctld is not installed");
    return;
  }
  testing::Rigctld daemon;
  Bench b(false);
  rig::Rig rig({.model = rig::kNetworkModel, .port = daemon.address()});
  rig.wait_for([](const rig::Reading& r) { return r.answers; }, 10s);
  b.p.rig = &rig;
  bool high = false;
  for (auto _ : state) {
    high = !high;
    const char* hz = high ? "27555000" : "27185000";
    const char* shown = high ? "27.555" : "27.185";
    std::chrono::steady_clock::time_point changed, seen;
    b.script.check("rig changed", [&](const console::ScreenImage&) {
      testing::run_command({"rigctl", "-m", "2", "-r", daemon.address(), "F", hz});
      changed = std::chrono::steady_clock::now();
      return true;
    });
    b.script.until_text(15, 36, shown);
    b.script.check("seen", [&](const console::ScreenImage&) {
      seen = std::chrono::steady_clock::now();
      return true;
    });
    b.script.key(keys::kCtrlEsc);
    b.form();
    state.SetIterationTime(std::chrono::duration<double>(seen - changed).count());
  }
  b.p.rig = nullptr;
}
BENCHMARK(BM_RigChangeToScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace talvex

BENCHMARK_MAIN();
