// The main menu over real files: the station panel, the greeting signal and the ways out.
#include "app/shell.h"
#include "engines/menu.h"
#include "runtime/console/palette.h"
#include "runtime/text/strings.h"
#include "tests/app/fixture.h"

namespace talvex::testing {
namespace {

// Runs the main menu over real record files with scripted keys and screen expectations, so a test
// first queues what the screen must show and which keys follow, then calls MNUMAIN, which takes
// its keys from that queue until one leads out. Station and country records are stored before the
// call, because the panel is filled from them. The check that the script is done afterwards proves
// that no queued step was left over.
class MainMenu : public ShellTest {
 protected:
  void SetUp() override { open_files(); }

  // Clearing the buffer after the add means the values the panel shows must have been read back
  // from the file.
  void store_station(const std::string& country, uint8_t sound) {
    p.SYS.clear();
    p.SYS.CALLSIGN = "LA1ABC";
    p.SYS.OPERATOR = "Kari Nordmann";
    p.SYS.ADDRESS = "Storgata 1";
    p.SYS.PROVINCE = "Oslo";
    p.SYS.POSTAL_CODE = "0155";
    p.SYS.POSTAL_NAME = "Oslo";
    p.SYS.COUNTRY = country;
    p.SYS.MASTER_SOUND = sound;
    p.SYS.add();
    ASSERT_EQ(p.SYS.error_code(), 0);
    p.SYS.clear();
  }
  // Unlike the station, the country stays in its buffer after the add, so a test can tell whether
  // the menu replaces or clears it.
  void store_country(const std::string& name, int division) {
    p.COU.clear();
    p.COU.ID = 1;
    p.COU.COUNTRY = name;
    p.COU.DIVISION = static_cast<int16_t>(division);
    p.COU.CONTINENT = "Europe";
    p.COU.WAZ_ZONE = "14";
    p.COU.add();
    ASSERT_EQ(p.COU.error_code(), 0);
  }
  // Value i is expected at row 12 + i, column 23: the seventh, the country, falls on row 18. A
  // shorter list checks just the top rows.
  void expect_panel(const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) script.expect_text(12 + static_cast<int>(i), 23, values[i]);
  }
};

// Where the terminal sends Ctrl-Enter as Enter, the menu and the keys' help name Ctrl-J and
// Ctrl-Q; where it tells them apart, the line stays blank.
TEST_F(MainMenu, NamesTheSecondBindingsWhereTheTerminalNeedsThem) {
  const std::string note = "This terminal: Ctrl-J for Ctrl-Enter, Ctrl-Q for Ctrl-Esc.";
  auto shows_note = [note](const console::ScreenImage& s) {
    for (int r = 1; r <= console::kRows; ++r)
      if (s.text(r, 1, console::kCols).find(note) != std::string::npos) return true;
    return false;
  };
  p.con.set_help_file(std::filesystem::path(TALVEX_SOURCE_DIR) / "TALVEX.HLP");
  script.expect_text(24, 18, std::string(note.size(), ' ')).key(keys::kEsc);
  MNUMAIN(p);
  script.check("no note in the keys' help", [&](const console::ScreenImage& s) { return !shows_note(s); })
      .key(keys::kEsc);
  p.con.help("KEYS");

  // The switch comes after the blank-line checks because the same script serves both halves. 58 is
  // the length of the note, so the two change together.
  script.without_ctrl_keys().expect_text(24, 18, note).expect_attr(24, 18, 0x78, 58).key(keys::kEsc);
  MNUMAIN(p);
  script.check("the note in the keys' help", shows_note).key(keys::kEsc);
  p.con.help("KEYS");
  EXPECT_TRUE(script.done()) << script.remaining();
}

TEST_F(MainMenu, PanelShowsTheStationAndItsCountry) {
  store_station("Norway", 0);
  store_country("NORWAY", 7);  // names compare without regard to case
  expect_panel({"LA1ABC       ", "Kari Nordmann", "Storgata 1", "Oslo", "0155      ", "Oslo", "Norway",
                "  7", "Europe    ", "14        "});
  script.key(keys::kEsc);
  MNUMAIN(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_TRUE(script.tones().empty());
  EXPECT_EQ(text::clip(p.COU.COUNTRY), "NORWAY");  // left for the procedures below
}

TEST_F(MainMenu, UnknownCountryShowsAClearedCountryRecord) {
  store_station("Atlantis", 1);
  store_country("Norway", 7);
  expect_panel({"LA1ABC", "Kari Nordmann"});
  // The buffer still held Norway with division 7, so the 0 and the blanks show that the failed
  // lookup cleared it.
  script.expect_text(18, 23, "Atlantis").expect_text(19, 23, "  0").expect_text(20, 23, std::string(10, ' '))
      .expect_text(21, 23, std::string(10, ' ')).key(keys::kEsc);
  MNUMAIN(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  // Morse K is dash, dot, dash: 1000 for 20, 10 and 20, with silent gaps of 10 around them.
  EXPECT_EQ(script.tones(), (std::vector<console::Tone>{{0, 10}, {1000, 20}, {0, 10}, {1000, 10}, {0, 10},
                                                         {1000, 20}, {0, 10}}));  // "K"
  const console::ScreenImage& heard = script.seen_at_tone.front();  // K over the opened menu
  EXPECT_EQ(shown(heard, 3, 33, 16), "TALVEX MAIN MENU");
  EXPECT_EQ(shown(heard, 7, 5, 15), text::centre("Exit", 15));
  EXPECT_EQ(heard.at(7, 5).attr, console::kMenuBarAttr);
}

TEST_F(MainMenu, PanelIsRebuiltAfterEveryPass) {
  store_station("Atlantis", 0);
  store_country("Norway", 7);
  script.expect_text(19, 23, "  0")
      .check("settings changed below", [&](const console::ScreenImage&) {
        // Changed in the buffer alone, not in the file; the next pass must look the country up
        // again, taking row 19 from 0 to 7.
        p.SYS.COUNTRY = "Norway";
        return true;
      })
      .key(keys::kCtrlEnter)
      .expect_text(18, 23, "Norway").expect_text(19, 23, "  7").key(keys::kEsc);
  MNUMAIN(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

TEST_F(MainMenu, ExitEscCtrlEscAndUpEndTheProgram) {
  // Up: no item lies above the one row of items.
  const std::vector<int> ways[] = {{keys::kEnter}, {keys::kEsc}, {keys::kRight, keys::kCtrlEsc},
                                   {keys::kEnd, keys::kUp}};
  for (const auto& keys : ways) {
    // Checking after each way keeps a leftover key from being taken by the next run.
    for (int k : keys) script.key(k);
    MNUMAIN(p);
    EXPECT_TRUE(script.done()) << script.remaining();
  }
}

TEST_F(MainMenu, ItemsOpenTheirMenus) {
  // Each Esc closes just the submenu; Home then returns to Exit, where Enter ends the run.
  script.key(keys::kRight).key(keys::kEnter).expect_text(6, 23 + 5, "<MNULOG>").key(keys::kEsc)
      .key(keys::kEnd).key(keys::kEnter).expect_text(6, 61 + 5, "<MNUCFG>").key(keys::kEsc)
      .expect_attr(7, 62, 0x5E, 15).key(keys::kHome).key(keys::kEnter);
  MNUMAIN(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

}  // namespace
}  // namespace talvex::testing
