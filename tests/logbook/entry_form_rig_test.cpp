// The entry form with a rig: Hamlib's dummy rig in the process (and a rigctld of it for a rig
// that goes away), its frequency and mode taken by a new contact in RealTime and followed until
// typed over, BackLog ignoring it, F6 reading it again, F6 in the frequency table tuning it, and a
// frequency the logbook cannot hold refused with its message.
#include <chrono>
#include <memory>
#include <string>

#include "logbook/procedures.h"
#include "reference/procedures.h"
#include "runtime/rig/rig.h"
#include "tests/logbook/fixture.h"
#include "tests/support/rigctld.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;
using namespace std::chrono_literals;

constexpr auto kAtMost = 10s;

class RigForm : public LogbookTest {
 protected:
  void SetUp() override {
    LogbookTest::SetUp();
    entry_station("CW");  // not the dummy rig's FM, so that the mode taken shows
    add_frequency(27185, 19, "", "Calling");
    add_frequency(27555, 0, "", "DX window");
  }
  void TearDown() override {
    p.rig = nullptr;
    rig.reset();
    LogbookTest::TearDown();
  }
  void connect(rig::RigSettings settings) {
    settings.poll = 20ms;
    settings.reconnect = 50ms;
    rig = std::make_unique<rig::Rig>(settings);
    p.rig = rig.get();
    ASSERT_TRUE(rig->wait_for([](const rig::Reading& r) { return r.answers; }, kAtMost)) << rig->reading().fault;
  }
  // The rig tuned to hz and read back before the script goes on.
  void tune(int64_t hz) {
    rig->tune(hz);
    ASSERT_TRUE(rig->wait_for([hz](const rig::Reading& r) { return r.answers && r.hz == hz; }, kAtMost));
  }
  // The same within the script, while the form waits.
  void tune_in_script(int64_t hz) {
    script.check("rig tuned to " + std::to_string(hz), [this, hz](const console::ScreenImage&) {
      rig->tune(hz);
      return rig->wait_for([hz](const rig::Reading& r) { return r.answers && r.hz == hz; }, kAtMost);
    });
    script.wait(20);  // the form's waits go on meanwhile, its watch reading the rig
  }
  void add(int qso_id) {
    p.LOG.clear();
    p.LOG.QSO_ID = qso_id;
    p.ACTION = data::ADD;
  }
  void expect_frequency(const char* freq, const char* channel) {
    script.expect_text(15, 36, freq).expect_text(15, 73, channel);
  }
  void run_form() {
    UPDLOG(p);
    EXPECT_TRUE(script.done()) << script.remaining();
  }

  std::unique_ptr<rig::Rig> rig;
};

// Opened in RealTime, the new contact has the rig's frequency, its channel and the rig's mode;
// while the cursor waits in the callsign field, it follows the rig.
TEST_F(RigForm, NewContactTakesAndFollowsTheRig) {
  connect({.model = rig::kDummyModel});
  tune(27'185'000);
  add(1);
  expect_frequency("27.185", "  19");
  script.expect_text(16, 15, "FM ").expect_text(15, 43, "Calling");
  script.type("LA1");
  tune_in_script(27'555'000);
  script.until_text(15, 36, "27.555").expect_text(15, 43, "DX window").expect_text(9, 15, "LA1");
  script.type("ABC").key(kEnter);
  tabs(9);  // on the frequency
  script.key(kCtrlEnter);
  run_form();
  ASSERT_TRUE(read_contact(1));
  EXPECT_EQ(text::clip(p.LOG.CALLSIGN), "LA1ABC");
  EXPECT_EQ(p.LOG.FREQUENCY, 27555);
  EXPECT_EQ(p.LOG.MODE, "FM");
}

// Typing into the frequency or the mode ends the following: the rig's later frequency does not
// overwrite what was typed, in the field or after it. F6 then takes the rig's frequency again.
TEST_F(RigForm, TypedOverStopsFollowingAndF6ReadsAgain) {
  struct Case {
    const char* name;
    int tabs;            // from the operator field to the field typed into
    const char* typed;
    int32_t frequency;   // the contact's, written
    const char* mode;
  } cases[] = {
      {"frequency", 9, "27.205", 27205, "FM"},
      {"mode", 12, "U", 27185, "USB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connect({.model = rig::kDummyModel});
    tune(27'185'000);
    add(1);
    script.type("LA1ABC").key(kEnter);
    tabs(c.tabs);
    script.type(c.typed);
    tune_in_script(27'555'000);
    script.expect_text(15, 36, c.frequency == 27205 ? "27.205" : "27.185");
    script.key(kCtrlEnter);
    run_form();
    ASSERT_TRUE(read_contact(1));
    EXPECT_EQ(p.LOG.FREQUENCY, c.frequency);
    EXPECT_EQ(text::clip(p.LOG.MODE), c.mode);
    p.LOG.remove();

    // F6 in the form follows the rig once more.
    add(2);
    script.type("LA1ABC").key(kEnter);
    tabs(c.tabs);
    script.type(c.typed).key(kEnter);
    script.key(F(6));
    script.until_text(15, 36, "27.555").expect_text(16, 15, "FM ");
    tune_in_script(27'185'000);
    script.until_text(15, 36, "27.185").key(kCtrlEnter);
    run_form();
    ASSERT_TRUE(read_contact(2));
    EXPECT_EQ(p.LOG.FREQUENCY, 27185);
    p.LOG.remove();
    p.rig = nullptr;
    rig.reset();
  }
}

// BackLog entry and a stored contact take nothing from the rig: the station's default mode and
// no frequency, however the rig moves.
TEST_F(RigForm, BackLogIgnoresTheRig) {
  connect({.model = rig::kDummyModel});
  tune(27'185'000);
  p.SYS.CREATE_MODE = "BackLog";
  add(1);
  expect_frequency(" 0.000", "   0");
  script.expect_text(16, 15, "CW ");
  tune_in_script(27'555'000);
  expect_frequency(" 0.000", "   0");
  script.key(kCtrlEsc);
  run_form();
}

// 100 MHz or more is not taken: the frequency stays empty and the message line says why.
TEST_F(RigForm, FrequencyTheLogbookCannotHoldIsRefused) {
  connect({.model = rig::kDummyModel});
  tune(145'500'000);
  add(1);
  expect_frequency(" 0.000", "   0");
  script.expect_text(4, 26, text::centre("RIG 145.500 MHZ: LOG TO 99.999", 30));
  script.expect_text(16, 15, "FM ");
  tune_in_script(27'185'000);
  script.until_text(15, 36, "27.185");
  script.key(kCtrlEsc);
  run_form();
}

// F6 in the frequency table tunes the rig to the highlighted channel; the table shows it in its
// footer only with a rig.
TEST_F(RigForm, FrequencyTableTunesTheRig) {
  connect({.model = rig::kDummyModel});
  script.expect_text(21, 32, "F6 = Tune the rig.");
  script.key(kDown).key(F(6));
  script.check("rig on 27.555", [this](const console::ScreenImage&) {
    return rig->wait_for([](const rig::Reading& r) { return r.hz == 27'555'000; }, kAtMost);
  });
  script.key(kEsc);
  TBLFRQ1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

// A rigctld killed while the form is open: the form goes on as without a rig, nothing typed is
// lost, and the rig is followed again once it is back.
TEST_F(RigForm, RigctldKilledAndRestartedWithTheFormOpen) {
  if (!Rigctld::installed()) GTEST_SKIP() << "rigctld (Hamlib's utilities) is not installed";
  Rigctld daemon;
  connect({.model = rig::kNetworkModel, .port = daemon.address()});
  tune(27'185'000);
  add(1);
  expect_frequency("27.185", "  19");
  script.type("LA1");
  script.check("rigctld killed", [&](const console::ScreenImage&) {
    daemon.kill();
    return rig->wait_for([](const rig::Reading& r) { return !r.answers; }, kAtMost);
  });
  script.type("ABC");
  script.expect_text(9, 15, "LA1ABC").expect_text(15, 36, "27.185");
  script.check("rigctld back", [&](const console::ScreenImage&) {
    daemon.start();
    return rig->wait_for([](const rig::Reading& r) { return r.answers; }, kAtMost);
  });
  tune_in_script(27'555'000);
  script.until_text(15, 36, "27.555").expect_text(9, 15, "LA1ABC");
  script.key(kEnter);
  tabs(9);
  script.key(kCtrlEnter);
  run_form();
  ASSERT_TRUE(read_contact(1));
  EXPECT_EQ(text::clip(p.LOG.CALLSIGN), "LA1ABC");
  EXPECT_EQ(p.LOG.FREQUENCY, 27555);
}

}  // namespace
}  // namespace talvex::testing
