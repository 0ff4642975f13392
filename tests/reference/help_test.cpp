// The help file has a topic for every reference table and form and for each of their fields.
#include <gtest/gtest.h>

#include "runtime/console/help.h"

namespace talvex::testing {
namespace {

TEST(ReferenceHelp, EveryScreenAndFieldHasATopic) {
  const std::filesystem::path help = std::filesystem::path(TALVEX_SOURCE_DIR) / "TALVEX.HLP";
  for (const char* key :
       {"TBLCOU1", "TBLCOU2", "UPDCOU", "COUCOUNT", "COUDIVIS", "COUCONTI", "COUWAZZO", "TBLFRQ1",
        "TBLFRQ2", "UPDFRQ", "FRQFREQU", "FRQREMAR", "FRQCHANN", "FRQA", "TBLIOT1", "TBLIOT2",
        "UPDIOT", "IOTID", "IOTGROUP", "TBLEQU", "UPDEQU", "EQUID", "EQURADIO", "EQUMICRO",
        "EQUAMPLI", "EQUOUTPU", "EQUANTEN", "TBLMYC", "UPDMYC", "MYCMYCAL"})
    EXPECT_TRUE(console::read_help(help, key).found) << key;
}

}  // namespace
}  // namespace talvex::testing
