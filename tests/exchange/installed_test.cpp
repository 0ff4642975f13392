// The installed program: cmake --install puts talvex, its help file, its manual page and its PDF
// helper below the prefix; talvex run in a station without a help file of its own shows the
// installed one, and prints a PDF through the installed helper, and through no other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/program.h"
#include "runtime/text/strings.h"
#include "tests/support/command.h"
#include "tests/support/golden.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/program_in_tmux.h"
#include "tests/support/temp_station.h"
#include "tests/support/tmux_session.h"

namespace talvex::exchange {
namespace {

namespace fs = std::filesystem;

// The build installed below a prefix of the test's own.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path build = fs::path(TALVEX_BINARY).parent_path();
    talvex::testing::CommandResult install =
        talvex::testing::run_command({"cmake", "--install", build.string(), "--prefix", prefix.root().string()});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
  }
  talvex::testing::TempStation prefix, station;
};

TEST_F(Installed, ProgramHelpFileAndManualPageBelowThePrefix) {
  const fs::path program = prefix.root() / "bin" / "talvex", help = prefix.root() / "share/talvex/TALVEX.HLP";
  for (const fs::path& file : {program, help, prefix.root() / "share/man/man1/talvex.1",
                               prefix.root() / "libexec/talvex/talvex-pdf"})
    EXPECT_TRUE(fs::exists(file)) << file;
  // A help text of the installed file's own, which the source tree's does not hold.
  std::ofstream(help) << "[MNUMAIN]\nTHE INSTALLED HELP\n";
  talvex::testing::TmuxSession tmux({program.string()}, station.root());
  ASSERT_TRUE(tmux.wait_for("TALVEX MAIN MENU", std::chrono::seconds(30))) << tmux.screen();
  tmux.send_keys({"F1"});
  EXPECT_TRUE(tmux.wait_for("THE INSTALLED HELP", std::chrono::seconds(30))) << tmux.screen();
}

// A station whose QSL card goes to CARD.PDF, with one contact to print it for.
void seed_card_to_pdf(const fs::path& station) {
  data::DataFiles f(station);
  for (files::RecordFile* file : f.files_in_opening_order()) file->create();
  talvex::testing::seed_reference(f);
  f.SYS.clear();
  f.SYS.CALLSIGN = "LA9XYZ";
  f.SYS.RPT_QSL = "CARD.PDF";
  f.SYS.add();
  f.LOG.clear();
  f.LOG.QSO_ID = 1;
  f.LOG.CALLSIGN = "DL1XYZ";
  f.LOG.MYCALL = "LA9XYZ";
  f.LOG.add();
}

TEST_F(Installed, ProgramPrintsAPdfThroughTheInstalledHelperOnly) {
  seed_card_to_pdf(station.root());
  talvex::testing::TmuxSession tmux({(prefix.root() / "bin/talvex").string()}, station.root());
  // The logbook by QSO number, F4 on its contact, the card.
  ASSERT_TRUE(tmux.wait_for("TALVEX MAIN MENU", std::chrono::seconds(30))) << tmux.screen();
  tmux.send_keys({"Home", "Right", "Enter"});
  ASSERT_TRUE(tmux.wait_for("<MNULOG>", std::chrono::seconds(30))) << tmux.screen();
  tmux.send_keys({"Enter"});
  ASSERT_TRUE(tmux.wait_for("DL1XYZ", std::chrono::seconds(30))) << tmux.screen();
  tmux.send_keys({"F4"});
  ASSERT_TRUE(tmux.wait_for("<MNURPT>", std::chrono::seconds(30))) << tmux.screen();
  tmux.send_keys({"Enter"});
  const fs::path card = station.root() / "CARD.PDF";
  for (int i = 0; i < 300 && !fs::exists(card); ++i) ::usleep(100'000);
  EXPECT_EQ(talvex::testing::pdf_page_sizes(card).size(), 1u);
  const std::string printed = talvex::testing::read_bytes(card.string());

  // Without the installed helper the program finds none, though the build tree has one.
  fs::remove(prefix.root() / "libexec/talvex/talvex-pdf");
  tmux.send_keys({"Enter"});
  EXPECT_TRUE(tmux.wait_for("PDF PRINTING IS NOT INSTALLED", std::chrono::seconds(30))) << tmux.screen();
  EXPECT_EQ(talvex::testing::read_bytes(card.string()), printed);
}

}  // namespace
}  // namespace talvex::exchange
