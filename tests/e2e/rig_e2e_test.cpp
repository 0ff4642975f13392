// The built program with a rig in TALVEX.CFG: a rigctld of Hamlib's dummy rig on a loopback
// port, the main menu saying it answers, a new contact taking its frequency, and the panel
// saying it no longer answers once the rigctld is killed.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/command.h"
#include "tests/support/program_in_tmux.h"
#include "tests/support/rigctld.h"

namespace talvex::testing {
namespace {

TEST(RigInTmux, ContactTakesTheRigsFrequencyAndThePanelFollowsTheRig) {
  if (!Rigctld::installed()) GTEST_SKIP() << "rigctld (Hamlib's utilities) is not installed";
  Rigctld daemon;
  ASSERT_EQ(run_command({"rigctl", "-m", "2", "-r", daemon.address(), "F", "27555000"}).status, 0);
  TempStation station;
  seed_station(station);
  std::ofstream(station.root() / "TALVEX.CFG") << "rig_model = 2\nrig_port = " << daemon.address() << "\n";
  TmuxSession tmux({TALVEX_BINARY}, station.root());
  auto expect = [&](const std::string& shown) {
    ASSERT_TRUE(tmux.wait_for(shown, kTmuxTimeout)) << shown << "\n" << tmux.screen();
  };
  expect("Rig: answering");
  tmux.send_keys({"Right", "Enter"});
  expect("<MNULOG>");
  tmux.send_keys({"Enter"});
  expect("RECORD WILL BE ADDED!");
  expect("Freq: 27.555");
  expect("F6 = Rig.");
  tmux.send_text("LA1ABC");
  tmux.send_keys({"C-j"});
  expect("<TBLLOG1>");
  expect("LA1ABC");
  daemon.kill();
  tmux.send_keys({"Escape"});
  expect("<MNULOG>");
  tmux.send_keys({"Escape"});
  expect("Rig: no answer");
  tmux.send_keys({"Escape"});
  for (int i = 0; i < 500 && tmux.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(tmux.running());
}

}  // namespace
}  // namespace talvex::testing
