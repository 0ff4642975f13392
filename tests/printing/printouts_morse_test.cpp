// With sound on, every printout sounds Morse "R" as it starts, and all but the memo sheet "K"
// before their last sections; a listing abandoned with Ctrl-Esc sounds no "K".
#include "printing/listing.h"
#include "printing/procedures.h"
#include "tests/printing/printouts_fixture.h"

namespace talvex::testing {
namespace {

class PrintoutMorse : public PrintoutTest {
 protected:
  // The tones one printout sounds.
  size_t tones_of(void (*printout)(data::Program&)) {
    script.clear_tones();
    printout(p);
    return script.tones().size();
  }
};

TEST_F(PrintoutMorse, RAlwaysAndKExceptOnTheMemo) {
  load_contact();
  add_contact({.qso_id = 1, .date = text::day_number({2024, 5, 1})});
  p.MEM.FROM_DATE = text::day_number({2024, 1, 1});
  p.MEM.TO_DATE = text::day_number({2024, 12, 31});
  p.SYS.MASTER_SOUND = 1;
  const size_t r = tones_of(RPTMEM);  // "R" alone
  ASSERT_GT(r, 0u);
  EXPECT_EQ(tones_of(RPTLBL), 2 * r);
  EXPECT_EQ(tones_of(RPTENV), 2 * r);
  EXPECT_EQ(tones_of(RPTLOG), 2 * r);
  script.key(keys::kCtrlEsc);
  EXPECT_EQ(tones_of(RPTLOG), r) << "abandoned: no K";
  p.SYS.MASTER_SOUND = 0;
  EXPECT_EQ(tones_of(RPTLBL), 0u);
}

}  // namespace
}  // namespace talvex::testing
