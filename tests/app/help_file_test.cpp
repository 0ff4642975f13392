// The help file that ships with the program: a topic for every screen, lines that fit the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/shell.h"
#include "logbook/procedures.h"
#include "maintenance/procedures.h"
#include "printing/procedures.h"
#include "reference/procedures.h"
#include "runtime/console/help.h"
#include "runtime/text/unicode.h"

namespace talvex::testing {
namespace {

// The path comes from a compile-time directory, so it still holds while the last test below has
// changed the working directory.
const std::filesystem::path kHelp = std::filesystem::path(TALVEX_SOURCE_DIR) / "TALVEX.HLP";

TEST(HelpFile, HasATopicForEveryScreenAndTheKeys) {
  std::vector<std::string> keys = {"TALVEX", "KEYS"};
  for (const engines::MenuDef* m : {&MNUMAIN_MENU(), &MNULOG_MENU(), &MNUCFG_MENU(), &MNUGEO_MENU(),
                                    &MNUCOU_MENU(), &MNUIOT_MENU(), &MNUFRQ_MENU(), &MNUDEF_MENU(),
                                    &MNUREIDX_MENU(), &MNURPT_MENU()})
    keys.push_back(m->name);
  for (const std::string& key : keys) EXPECT_TRUE(console::read_help(kHelp, key).found) << key;
}

TEST(HelpFile, LinesFitTheHelpWindow) {
  std::ifstream in(kHelp);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Skipped lines are counted before this test, so a reported number is the line's true position
    // in the file. Topic headings such as "[KEYS]" are measured like text.
    if (line.empty() || line[0] == '#') continue;
    // The limit is in code points, not bytes: "Ø" takes two bytes in UTF-8 but counts once.
    EXPECT_LE(text::utf8_length(line), 66u) << "line " << number;
  }
}

// Where a terminal sends a key as another key's second binding, the KEYS topic says so: the
// keypad's Enter in alacritty is Ctrl-J, which writes a form.
TEST(HelpFile, KeysTopicTellsWhereAKeyArrivesAsASecondBinding) {
  console::HelpTopic keys = console::read_help(kHelp, "KEYS");
  std::string text;
  for (const std::string& line : keys.lines) text += line + " ";
  for (const char* said : {"alacritty", "keypad sends Ctrl-J"}) EXPECT_NE(text.find(said), std::string::npos) << said;
}

TEST(HelpFile, FoundInTheStationDirectoryFirstThenWhereInstalled) {
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("talvex-help-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // The directory is still empty here, so the lookup falls back to the installed path; creating
  // the file first would hide that case.
  EXPECT_EQ(help_file_path("/opt/talvex"), std::filesystem::path("/opt/talvex/TALVEX.HLP"));
  std::ofstream("TALVEX.HLP") << "[KEYS]\n";
  EXPECT_EQ(help_file_path("/opt/talvex"), std::filesystem::path("TALVEX.HLP"));
  // The process leaves the directory before it is removed, since later tests share the working
  // directory.
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace talvex::testing
