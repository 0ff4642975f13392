// Sound without a sound card: the bell for audible tones, silence below 100 Hz, and every tone
// taking its length either way. Opening the card must stay quiet when there is none.
#include "runtime/console/sound.h"

#include <gtest/gtest.h>

#include <chrono>

namespace talvex::console {
namespace {

TEST(Sound, WithoutCardRingsTheBellAndKeepsTheLength) {
  struct ToneCase {
    int hz;
    int hundredths;
    int bells;
  };
  const ToneCase cases[] = {{150, 3, 1}, {100, 2, 1}, {99, 3, 0}, {0, 2, 0}, {800, 0, 0}};
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.hz);
    int bells = 0;
    Sound sound(nullptr, [&bells] { ++bells; });
    auto start = std::chrono::steady_clock::now();
    sound.tone(c.hz, c.hundredths);
    auto lasted = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(bells, c.bells);
    EXPECT_GE(lasted, std::chrono::milliseconds(10 * c.hundredths));
  }
}

TEST(Sound, OpeningTheCardPrintsNothing) {
  ::testing::internal::CaptureStderr();
  { auto card = SoundCard::open(); }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace talvex::console
