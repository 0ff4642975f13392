// Every screen as the operator first sees it in a small station, against its golden text in
// tests/golden/screens/: the frame and tag, titles, labels, column titles and rules, key help,
// the rows or fields of the seeded records, the colour of every cell and the cursor.
#include "tests/app/screens.h"
#include "tests/support/golden.h"

namespace talvex::testing {
namespace {

class ScreenGolden : public EveryScreen {};

TEST_P(ScreenGolden, MatchesItsGolden) {
  console::ScreenImage first;
  script.check("the first screen", [&first](const console::ScreenImage& s) {
    first = s;
    return true;
  });
  script.key(keys::kCtrlEsc);
  open();
  EXPECT_TRUE(script.done()) << script.remaining();
  expect_screen_golden(GetParam().name, first);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenGolden, ::testing::ValuesIn(station_screens()), screen_name);

}  // namespace
}  // namespace talvex::testing
