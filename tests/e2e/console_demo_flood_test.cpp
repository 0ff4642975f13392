// A flood of refused keys on the demo, on a pty of the test's own: 100 keys the demo refuses with
// the beep, pasted at once, must be worked off without waiting for their beeps, so that the key
// after them is echoed at once; the beeps asked for while one sounds are dropped. (Waiting for
// each beep, the backlog took 16 s.)
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/program_on_pty.h"

namespace talvex::testing {
namespace {

TEST(ConsoleDemoFlood, RefusedKeysAreWorkedOffWithoutWaitingForTheirBeeps) {
  DemoOnPty demo;
  ASSERT_TRUE(demo.read_until(kDemoShown)) << demo.visible_end();
  size_t mark = demo.output().size();
  demo.type(std::string(100, '#') + "z");
  ASSERT_TRUE(demo.read_until("Key #1: 122", mark)) << demo.visible_end();
  // Without a sound card each beep that sounds rings the terminal bell; with one, none does.
  auto bells = std::count(demo.output().begin() + static_cast<std::ptrdiff_t>(mark), demo.output().end(), '\a');
  EXPECT_LT(bells, 10) << "beeps asked for while one sounded were not dropped";
  demo.type("q");
  EXPECT_NE(demo.wait_end(), -1);
}

}  // namespace
}  // namespace talvex::testing
