// A browse table's page driven directly over a scripted console, as the benchmarks of the tables
// time it: the table's window is open and its page built, without the edit loop around them.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>

#include "data/program.h"
#include "engines/browse.h"
#include "engines/browse_page.h"
#include "runtime/console/console.h"
#include "tests/support/script_backend.h"

namespace talvex::bench {

struct PageDriver {
  console::ScriptBackend script;
  console::Console con;
  data::Program p;
  engines::Table t;
  std::unique_ptr<engines::FrameWindow> window;
  int32_t bar = 1;
  std::unique_ptr<engines::Page> page;

  // The logbook and the countries opened, then the table that describe() gives; the screen goes
  // to backend, or to the scripted one. before_open sets the program up before the files open
  // (the server they live on).
  PageDriver(const std::filesystem::path& root, const std::function<engines::Table(data::Program&)>& describe,
             console::Backend* backend = nullptr, const std::function<void(data::Program&)>& before_open = {})
      : con(backend ? *backend : script), p(con, root) {
    if (before_open) before_open(p);
    p.LOG.open();
    p.COU.open();
    t = describe(p);
    window = std::make_unique<engines::FrameWindow>(con, t.frame);
    page = std::make_unique<engines::Page>(p, t, window->window(), bar);
    page->take_range();
  }
  ~PageDriver() {
    page.reset();
    window.reset();
  }
};

}  // namespace talvex::bench
