// The installed program: cmake --install puts talvex, its help file and its manual page below the
// prefix, and talvex run in a station without a help file of its own shows the installed one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/command.h"
#include "tests/support/temp_station.h"
#include "tests/support/tmux_session.h"

namespace talvex::exchange {
namespace {

namespace fs = std::filesystem;

TEST(Installed, ProgramHelpFileAndManualPageBelowThePrefix) {
  talvex::testing::TempStation prefix, station;
  const fs::path build = fs::path(TALVEX_BINARY).parent_path();
  talvex::testing::CommandResult install =
      talvex::testing::run_command({"cmake", "--install", build.string(), "--prefix", prefix.root().string()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const fs::path program = prefix.root() / "bin" / "talvex", help = prefix.root() / "share/talvex/TALVEX.HLP";
  for (const fs::path& file : {program, help, prefix.root() / "share/man/man1/talvex.1"})
    EXPECT_TRUE(fs::exists(file)) << file;
  // A help text of the installed file's own, which the source tree's does not hold.
  std::ofstream(help) << "[MNUMAIN]\nTHE INSTALLED HELP\n";
  talvex::testing::TmuxSession tmux({program.string()}, station.root());
  ASSERT_TRUE(tmux.wait_for("TALVEX MAIN MENU", std::chrono::seconds(30))) << tmux.screen();
  tmux.send_keys({"F1"});
  EXPECT_TRUE(tmux.wait_for("THE INSTALLED HELP", std::chrono::seconds(30))) << tmux.screen();
}

}  // namespace
}  // namespace talvex::exchange
