// The help topics of the print menu, the listing's range form and its two fields, and the device
// texts (F1 in each field of the range form is in the help walk).
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/console/help.h"

namespace talvex::testing {
namespace {

TEST(PrintoutsHelp, EveryScreenFieldAndTheDevicesHaveATopic) {
  const std::filesystem::path help = std::filesystem::path(TALVEX_SOURCE_DIR) / "TALVEX.HLP";
  for (const char* key : {"MNURPT", "UPDRPTLOG", "MEMLODAT", "MEMHIDAT", "PRINTING"})
    EXPECT_TRUE(console::read_help(help, key).found) << key;
}

}  // namespace
}  // namespace talvex::testing
