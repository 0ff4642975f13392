// The rig room: the mode names and the frequencies the logbook takes, Hamlib's dummy rig in the
// process, and a rigctld of the dummy rig over the network, killed and started again.
#include "runtime/rig/rig.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/rigctld.h"

namespace talvex::rig {
namespace {

using namespace std::chrono_literals;

constexpr auto kAtMost = 10s;  // a bound on waits for a condition, never a sleep

TEST(LogbookMode, HamlibModesByTheLogbooksNames) {
  struct Case {
    const char* hamlib;
    const char* logbook;
  } cases[] = {{"AM", "AM"},   {"SAM", "AM"},   {"FM", "FM"},      {"WFM", "FM"},     {"FMN", "FM"},
               {"USB", "USB"}, {"LSB", "LSB"},  {"ECSSLSB", "LSB"}, {"CW", "CW"},      {"CWR", "CW"},
               {"RTTY", "DIG"}, {"PKTUSB", "DIG"}, {"PSK", "DIG"}, {"FAX", "DIG"},     {"", ""},
               {"SPEC", ""},   {"usb", ""}};
  for (const Case& c : cases) EXPECT_EQ(logbook_mode(c.hamlib), c.logbook) << c.hamlib;
}

TEST(LogbookFrequency, BelowHundredMegahertzOnly) {
  struct Case {
    int64_t hz;
    int32_t taken;
    const char* refused;
  } cases[] = {
      {27'185'000, 27185, ""},
      {27'185'499, 27185, ""},
      {27'185'500, 27186, ""},
      {99'999'499, 99999, ""},
      {99'999'500, 0, "RIG 100.000 MHZ: LOG TO 99.999"},
      {145'500'000, 0, "RIG 145.500 MHZ: LOG TO 99.999"},
      {1'296'000'000, 0, "RIG OVER 99.999 MHZ: NOT TAKEN"},
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    std::string why = "x";
    EXPECT_EQ(logbook_frequency(c.hz, &why), c.taken) << c.hz;
    EXPECT_EQ(why, c.refused) << c.hz;
    EXPECT_LE(why.size(), 30u) << "the form's message line";
  }
}

bool on(const Reading& r, int32_t frequency) { return r.answers && r.frequency == frequency; }

// The dummy rig answers at once; a tune reaches it and comes back in the next reading.
TEST(Rig, DummyRigTunedAndRead) {
  Rig rig({.model = kDummyModel, .poll = 20ms});
  ASSERT_TRUE(rig.wait_for([](const Reading& r) { return r.answers; }, kAtMost)) << rig.reading().fault;
  rig.tune(27'555'000);
  ASSERT_TRUE(rig.wait_for([](const Reading& r) { return on(r, 27555); }, kAtMost));
  Reading r = rig.reading();
  EXPECT_EQ(r.hz, 27'555'000);
  EXPECT_TRUE(r.refused.empty());
  rig.tune(145'500'000);
  ASSERT_TRUE(rig.wait_for([](const Reading& r) { return r.hz == 145'500'000; }, kAtMost));
  r = rig.reading();
  EXPECT_EQ(r.frequency, 0);
  EXPECT_EQ(r.refused, "RIG 145.500 MHZ: LOG TO 99.999");
}

TEST(Rig, UnknownModelSaysWhy) {
  Rig rig({.model = 999999, .reconnect = 20ms});
  ASSERT_TRUE(rig.wait_for([](const Reading& r) { return !r.fault.empty(); }, kAtMost));
  EXPECT_FALSE(rig.reading().answers);
  EXPECT_EQ(rig.reading().fault, "unknown rig model 999999");
}

// A rig whose rigctld is killed is reported as not answering, and used again once it is back.
TEST(Rig, RigctldKilledAndStartedAgain) {
  if (!testing::Rigctld::installed()) GTEST_SKIP() << "rigctld (Hamlib's utilities) is not installed";
  testing::Rigctld daemon;
  Rig rig({.model = kNetworkModel, .port = daemon.address(), .poll = 20ms, .reconnect = 50ms});
  ASSERT_TRUE(rig.wait_for([](const Reading& r) { return r.answers; }, kAtMost)) << rig.reading().fault;
  rig.tune(27'185'000);
  ASSERT_TRUE(rig.wait_for([](const Reading& r) { return on(r, 27185); }, kAtMost));

  daemon.kill();
  ASSERT_TRUE(rig.wait_for([](const Reading& r) { return !r.answers; }, kAtMost));
  EXPECT_FALSE(rig.reading().fault.empty());
  auto asked = std::chrono::steady_clock::now();
  rig.read_again();  // a request to a rig that does not answer returns at once
  rig.tune(27'205'000);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 100ms);

  daemon.start();  // a new dummy rig: its own frequency, which the tune asked for earlier sets
  ASSERT_TRUE(rig.wait_for([](const Reading& r) { return r.answers; }, kAtMost)) << rig.reading().fault;
  rig.tune(27'305'000);
  ASSERT_TRUE(rig.wait_for([](const Reading& r) { return on(r, 27305); }, kAtMost));
}

// Ending the program does not wait on a rig that does not answer for longer than a call.
TEST(Rig, EndsPromptlyWithoutARig) {
  if (!testing::Rigctld::installed()) GTEST_SKIP() << "rigctld (Hamlib's utilities) is not installed";
  int port;
  {
    testing::Rigctld daemon;
    port = daemon.port();
  }
  auto start = std::chrono::steady_clock::now();
  {
    Rig rig({.model = kNetworkModel, .port = "127.0.0.1:" + std::to_string(port), .reconnect = 10s});
    rig.wait_for([](const Reading& r) { return !r.fault.empty(); }, kAtMost);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace talvex::rig
