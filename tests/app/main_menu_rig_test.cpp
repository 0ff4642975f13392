// The main menu's panel with a rig: whether it answers, in the panel's bottom right corner, kept
// up to date while the menu waits (a rigctld killed and started again); blank without a rig.
#include <chrono>

#include "app/shell.h"
#include "runtime/rig/rig.h"
#include "tests/app/fixture.h"
#include "tests/support/rigctld.h"

namespace talvex::testing {
namespace {

using namespace std::chrono_literals;

class MainMenuRig : public ShellTest {
 protected:
  void SetUp() override { open_files(); }
};

TEST_F(MainMenuRig, PanelSaysWhetherTheRigAnswers) {
  script.expect_text(23, 62, std::string(14, ' ')).key(keys::kEsc);
  MNUMAIN(p);

  if (!Rigctld::installed()) GTEST_SKIP() << "rigctld (Hamlib's utilities) is not installed";
  Rigctld daemon;
  rig::Rig rig({.model = rig::kNetworkModel, .port = daemon.address(), .poll = 20ms, .reconnect = 50ms});
  p.rig = &rig;
  script.until_text(23, 62, "Rig: answering");
  script.check("rigctld killed", [&](const console::ScreenImage&) {
    daemon.kill();
    return true;
  });
  script.until_text(23, 62, "Rig: no answer");
  script.check("rigctld back", [&](const console::ScreenImage&) {
    daemon.start();
    return true;
  });
  script.until_text(23, 62, "Rig: answering").key(keys::kEsc);
  MNUMAIN(p);
  p.rig = nullptr;
  EXPECT_TRUE(script.done()) << script.remaining();
}

}  // namespace
}  // namespace talvex::testing
