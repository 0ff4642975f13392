// Every reference table and form puts its window, tag, texts and columns at their places on the
// screen; the hot keys depend on the three table tags being exactly where they are read.
#include "reference/forms.h"
#include "reference/procedures.h"
#include "tests/reference/fixture.h"

namespace talvex::testing {
namespace {

// Each case opens one table or form over files holding a single known record and compares pieces
// of text with fixed screen positions. The test seeds all the files, queues a search for the
// window's tag and one check for each listed text, and ends the script with Ctrl-Esc. Only then
// does it set ACTION and call the procedure, which meets the checks while its window is open.
struct Shown {
  int row, col;  // screen coordinates
  std::string text;
};

// The name serves three ends: it labels the test, and in angle brackets it is the tag searched
// for, so it must match the tag on the screen exactly. The action is 0 for the tables and 1, a new
// record, for the forms.
struct Screen {
  const char* name;
  void (*procedure)(data::Program&);
  int16_t action;
  std::vector<Shown> texts;
};

// These strings must stay above kScreens, which copies them while it is being built; objects in
// one file are initialised in the order they are defined. The endings differ between tables, so
// each case adds its own.
const std::string kUpDown = "PgUp, PgDn, Home, End, ↑, ↓";
const std::string kEditKeys = "ENTER = Edit, INS = Create, DEL = Delete.";
const std::string kFooter = "Ctrl-Enter = Accept, Ctrl-Esc = Abort.";

// Rows and columns count from 1. The data rows expected here come from the records seeded in the
// test, so a change to either must be matched in the other.
const Screen kScreens[] = {
    {"TBLCOU1",
     TBLCOU1,
     0,
     {{4, 36, "<TBLCOU1>"},
      {9, 15, "Search by Country:"},
      {10, 15, "Country"},
      {10, 41, "Div"},
      {10, 45, "Continent"},
      {10, 56, "WAZ-Zone"},
      {11, 15, "─────────────────────────"},
      {11, 45, "──────────"},
      {12, 15, "Norway"},
      {12, 41, "  7"},
      {12, 45, "EU"},
      {12, 56, "14"},
      {19, 20, kEditKeys},
      {20, 21, kUpDown + ", F1 = Help."}}},
    {"TBLCOU2",
     TBLCOU2,
     0,
     {{4, 36, "<TBLCOU2>"}, {9, 15, "Search by Division:"}, {12, 15, "Norway"}}},
    {"TBLFRQ1",
     TBLFRQ1,
     0,
     {{4, 37, "<TBLFRQ1>"},
      {9, 22, "Search by Frequency:"},
      {10, 22, "Freq."},
      {10, 29, "Ch."},
      {10, 35, "Remarks"},
      {11, 22, "──────"},
      {12, 22, " 7.125   -5A Calling"},
      {19, 21, kEditKeys},
      {20, 28, kUpDown + "."}}},
    {"TBLFRQ2", TBLFRQ2, 0, {{4, 37, "<TBLFRQ2>"}, {9, 22, "Search by Channel:"}}},
    {"TBLIOT1",
     TBLIOT1,
     0,
     {{1, 37, "<TBLIOT1>"},
      {6, 4, "Search by Id:"},
      {7, 4, "Id"},
      {7, 11, "Group"},
      {8, 11, "───────────────────────────────────────────────────────────────────"},
      {9, 4, "EU-011 Lofoten"},
      {22, 21, kEditKeys},
      {23, 27, kUpDown + "."}}},
    {"TBLIOT2", TBLIOT2, 0, {{1, 37, "<TBLIOT2>"}, {6, 4, "Group:"}, {9, 4, "EU-011 Lofoten"}}},
    {"TBLEQU",
     TBLEQU,
     0,
     {{8, 5, "Search by Id:"},
      {8, 56, "Outp"},
      {9, 5, "Id"},
      {9, 8, "Radio"},
      {9, 24, "Microphone"},
      {9, 40, "Amplifier"},
      {9, 56, "Watt"},
      {9, 61, "Antenna"},
      {10, 61, "───────────────"},
      // Only the first 15 characters of each name.
      {11, 5, "03 Radio-of-20-cha "},
      {11, 40, "Amplifier-of-20  100 "},
      {19, 20, kEditKeys},
      {20, 27, kUpDown + "."}}},
    {"TBLMYC",
     TBLMYC,
     0,
     {{9, 24, "Search by Callsign:"},
      {10, 34, "Callsign"},
      {11, 34, "─────────────"},
      {12, 34, "LA1ABC"},
      {19, 20, kEditKeys},
      {20, 27, kUpDown + "."}}},
    {"UPDCOU",
     UPDCOU,
     1,
     {{10, 21, "Country......:"},
      {12, 21, "Division.....:"},
      {14, 21, "Continent....:"},
      {16, 21, "WAZ-Zone.....:"},
      {20, 22, kFooter}}},
    {"UPDFRQ",
     UPDFRQ,
     1,
     {{11, 23, "Frequency:"}, {13, 23, "Remarks..:"}, {15, 23, "Channel..:"}, {19, 22, kFooter}}},
    {"UPDIOT", UPDIOT, 1, {{12, 4, "Id...:"}, {14, 4, "Group:"}, {18, 22, kFooter}}},
    {"UPDEQU",
     UPDEQU,
     1,
     {{9, 20, "Id..............:"},
      {11, 20, "Radio...........:"},
      {12, 20, "Microphone......:"},
      {14, 20, "Amplifier.......:"},
      {16, 36, ":"},
      {16, 43, "Watts"},
      {18, 20, "Antenna.........:"},
      {22, 22, kFooter}}},
    {"UPDMYC", UPDMYC, 1, {{13, 30, "Callsign:"}, {17, 22, kFooter}}},
};

class Screens : public ReferenceTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(Screens, ShowTheirTextsInPlace) {
  add_country(1, "Norway", 7, "EU", "14");
  // Shown as " 7.125   -5A Calling" from column 22: the frequency fills columns 22 to 27, -5 ends
  // at column 32, the suffix follows at 33, and the remark starts at 35 under its heading.
  add_frequency(7125, -5, "A", "Calling");
  add_iota("EU-011", "Lofoten");
  p.EQU.clear();
  p.EQU.ID = 3;
  // Both names are exactly 20 characters long. The table shows 15 of them, "Radio-of-20-cha" in
  // columns 8 to 22, and the blank expected in column 23 proves the cut.
  p.EQU.RADIO = "Radio-of-20-chars-xy";
  p.EQU.AMPLIFIER = "Amplifier-of-20-char";
  p.EQU.OUTPUT_WATTS = 100;
  // Storing also clears the buffer, so the equipment form does not open with this record in it.
  store(p.EQU);
  add_mycall("LA1ABC");

  const Screen& s = GetParam();
  std::string tag = std::string("<") + s.name + ">";
  // The tag is captured by value because the check runs later, from within the procedure. It
  // accepts the tag on any row, which covers the screens whose lists give no position for it.
  script.check(tag + " in the top border", [tag](const console::ScreenImage& img) {
    for (int row = 1; row <= 25; ++row)
      if (console::row_text(img, row).find(tag) != std::string::npos) return true;
    return false;
  });
  for (const Shown& t : s.texts) script.expect_text(t.row, t.col, t.text);
  // Queued last, since it closes the window that the checks before it read.
  script.key(keys::kCtrlEsc);
  p.ACTION = s.action;
  s.procedure(p);
  // An unfinished script means that the procedure ended before every check and key was used.
  EXPECT_TRUE(script.done()) << script.remaining();
}

INSTANTIATE_TEST_SUITE_P(Reference, Screens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvex::testing
