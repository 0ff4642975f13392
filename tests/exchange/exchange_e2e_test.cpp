// The commands beside the program in tmux: refused while it holds the files, and a contact
// imported with a name beyond ASCII shown in the logbook table as it was written.
#include <gtest/gtest.h>

#include "tests/exchange/talvex_command.h"
#include "tests/support/program_in_tmux.h"

namespace talvex::exchange {
namespace {

const char* const kAdx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><RECORDS><RECORD><CALL>LA1ABC</CALL>"
    "<QSO_DATE>20260301</QSO_DATE><TIME_ON>1200</TIME_ON><FREQ>27.555</FREQ><NAME>Bjorn Odegard</NAME>"
    "<NAME_INTL>Bjørn Ødegård</NAME_INTL></RECORD></RECORDS></ADX>\n";

class CommandsBesideTheProgram : public talvex::testing::ProgramInTmux {};

TEST_F(CommandsBesideTheProgram, RefusedWhileItRunsAndTheImportShownAfter) {
  testing::TalvexCommand talvex(station.root());
  ASSERT_EQ(talvex.run({"import-adif", "-"}, kAdx).status, 0);
  tmux = start();
  expect("TALVEX MAIN MENU");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"import-adif", "-"},
                                               std::vector<std::string>{"export-adif", "-"}}) {
    testing::CommandRun r = talvex.run(args, kAdx);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("TALVEX is running"), std::string::npos) << r.err;
  }
  open_table(0);
  expect_row({"0000001", "LA1ABC", "Bjørn Ød"});
  leave_table_and_end("<TBLLOG1>");
  testing::CommandRun again = talvex.run({"import-adif", "-"}, kAdx);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "Imported: 0\nSkipped as duplicates: 1\nRejected: 0\n");
}

}  // namespace
}  // namespace talvex::exchange
