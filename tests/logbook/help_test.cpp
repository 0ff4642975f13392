// The help file has a topic for every logbook screen and for each field of the QSO entry form and
// its memo window (the form's country and channel fields share the reference forms' topics).
#include <gtest/gtest.h>

#include "runtime/console/help.h"

namespace talvex::testing {
namespace {

TEST(LogbookHelp, EveryScreenAndFieldHasATopic) {
  const std::filesystem::path help = std::filesystem::path(TALVEX_SOURCE_DIR) / "TALVEX.HLP";
  for (const char* key :
       {"UPDLOG", "TBLLOG1", "TBLLOG2", "TBLLOG3", "TBLLOG4", "UPDLOG_M", "LOGQSOID", "LOGDATE",
        "LOGSTIME", "LOGETIME", "LOGCALLS", "LOGOPERA", "LOGADDRE", "LOGPROVI", "LOGPOSTC",
        "LOGPOSTN", "LOGIOTID", "LOGMYCAL", "LOGFREQU", "LOGMODE", "LOGTXRST", "LOGRXRST", "LOGQSB",
        "LOGQRM", "LOGQRN", "LOGCONDS", "LOGEQUID", "LOGQSL", "LOGTXQSL", "LOGRXQSL", "LOGQSLTE",
        "LOGMEMO"})
    EXPECT_TRUE(console::read_help(help, key).found) << key;
}

}  // namespace
}  // namespace talvex::testing
