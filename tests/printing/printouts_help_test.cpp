// The help topics of the print menu, the listing's range form and its two fields, and the device
// texts; F1 in each field of the range form shows that field's topic.
#include <string>

#include "printing/procedures.h"
#include "runtime/console/help.h"
#include "tests/printing/printouts_fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

TEST(PrintoutsHelp, EveryScreenFieldAndTheDevicesHaveATopic) {
  const std::filesystem::path help = std::filesystem::path(TALVEX_SOURCE_DIR) / "TALVEX.HLP";
  for (const char* key : {"MNURPT", "UPDRPTLOG", "MEMLODAT", "MEMHIDAT", "PRINTING"})
    EXPECT_TRUE(console::read_help(help, key).found) << key;
}

class RangeFormHelp : public PrintoutTest {};

bool screen_holds(const console::ScreenImage& s, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (s.text(row, 1, 80).find(text) != std::string::npos) return true;
  return false;
}

TEST_F(RangeFormHelp, F1ShowsTheTopicOfEachField) {
  con.set_help_file(std::filesystem::path(TALVEX_SOURCE_DIR) / "TALVEX.HLP");
  script.key(F(1)).check("From date's topic", [](const auto& s) { return screen_holds(s, "From date: the first date"); });
  script.key(kEsc).key(kEnter).key(F(1));
  script.check("To date's topic", [](const auto& s) { return screen_holds(s, "To date: the last date"); });
  script.key(kEsc).key(kCtrlEsc);
  UPDRPTLOG(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

}  // namespace
}  // namespace talvex::testing
