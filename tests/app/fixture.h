// A program context over a temporary station directory and a scripted console that keeps every
// screen the program presents (start-up shows progress without waiting for keys) and the screen
// the operator sees as each tone sounds.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/program.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "tests/support/screen_dump.h"
#include "tests/support/script_backend.h"
#include "tests/support/temp_station.h"

namespace talvex::testing {

class RecordingBackend : public console::ScriptBackend {
 public:
  void present(const console::ScreenImage& image) override {
    ScriptBackend::present(image);
    presented.push_back(image);
  }
  void tone(int hz, int hundredths) override {
    ScriptBackend::tone(hz, hundredths);
    seen_at_tone.push_back(presented.empty() ? console::ScreenImage{} : presented.back());
  }
  std::vector<console::ScreenImage> presented;
  std::vector<console::ScreenImage> seen_at_tone;
};

class ShellTest : public ::testing::Test {
 protected:
  TempStation station;
  RecordingBackend script;
  console::Console con{script};
  data::Program p{con, station.root()};

  // Every file opened, or created when missing.
  void open_files() {
    for (files::RecordFile* f : p.files_in_opening_order()) {
      f->open();
      if (f->error_code() == files::NO_DATA_FILE) f->create();
      ASSERT_EQ(f->error_code(), 0) << f->path() << ": " << f->error_text();
    }
  }
  void close_files() {
    for (files::RecordFile* f : p.files_in_opening_order()) f->close();
  }
};

// The characters of a screen row from col for length, as UTF-8.
inline std::string shown(const console::ScreenImage& s, int row, int col, int length) {
  return s.text(row, col, length);
}

}  // namespace talvex::testing
