// The hot keys F7, F8 and F9: the table opens over the screen that waits (menu, table, form), or
// only beeps when it is already in front; inside a table a hot key opened they do nothing; the
// screen beneath keeps its keys and, for a form, its record.
#include "app/shell.h"
#include "reference/forms.h"
#include "reference/procedures.h"
#include "tests/reference/fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

class HotKeys : public ReferenceTest {
 protected:
  void SetUp() override {
    ReferenceTest::SetUp();
    add_country(1, "Norway", 5, "EU", "14");
    add_country(2, "Sweden", 7, "EU", "14");
    add_country(3, "Denmark", 9, "EU", "14");
    add_iota("EU-011", "Lofoten");
    add_frequency(27555, 1);
    con.set_idle([this] { CHECK(p); }, 0);
  }
  size_t beeps() const { return script.tones().size(); }
};

struct HotKeyCase {
  const char* name;
  void (*screen)(data::Program&);  // the screen in front when the key is pressed
  int key;
  bool opens;  // false: that table is already in front
  int row, col;
  const char* tag;
};

const HotKeyCase kCases[] = {
    {"F7InIotaTableOpensCountries", TBLIOT1, F(7), true, 4, 36, "<TBLCOU1>"},
    {"F7InCountriesByDivisionOpensByName", TBLCOU2, F(7), true, 4, 36, "<TBLCOU1>"},
    {"F8InIotaByGroupOpensById", TBLIOT2, F(8), true, 1, 37, "<TBLIOT1>"},
    {"F9InCountryTableOpensFrequencies", TBLCOU1, F(9), true, 4, 37, "<TBLFRQ1>"},
    {"F9InFrequenciesByChannelOpensByFrequency", TBLFRQ2, F(9), true, 4, 37, "<TBLFRQ1>"},
    {"F7InFrontBeeps", TBLCOU1, F(7), false, 4, 36, "<TBLCOU1>"},
    {"F8InFrontBeeps", TBLIOT1, F(8), false, 1, 37, "<TBLIOT1>"},
    {"F9InFrontBeeps", TBLFRQ1, F(9), false, 4, 37, "<TBLFRQ1>"},
};

class HotKeyTables : public HotKeys, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(HotKeyTables, OpenOverTheTableOrBeepInFront) {
  const HotKeyCase& c = GetParam();
  script.key(c.key).wait(60).expect_text(c.row, c.col, c.tag);
  if (c.opens)
    script.key(kEsc).wait(60).check("the table beneath in front again", [&c](const auto& s) {
      return shown(s, c.row, c.col, 9) != c.tag;
    });
  // Ctrl-Esc leaves the table beneath at once: its own keys survive the hot key. When nothing
  // opened, it is the only table left to leave.
  script.key(kCtrlEsc);
  c.screen(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(beeps(), c.opens ? 0u : 1u);
  EXPECT_EQ(con.last_key(), kCtrlEsc);
}

INSTANTIATE_TEST_SUITE_P(App, HotKeyTables, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotKeys, DoNothingInsideATableAHotKeyOpened) {
  script.key(F(7)).wait(60).expect_text(4, 36, "<TBLCOU1>");
  script.keys({F(8), F(9), F(7)})
      .wait(60)
      .expect_text(4, 36, "<TBLCOU1>")
      .expect_text(1, 37, "<TBLIOT1>");
  script.key(kEsc).wait(60).expect_text(1, 37, "<TBLIOT1>").key(kCtrlEsc);
  TBLIOT1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

TEST_F(HotKeys, WorkFromTheMainMenu) {
  con.remove_idle();  // the main menu installs the hot keys itself
  script.key(F(7))
      .wait(60)
      .expect_text(4, 36, "<TBLCOU1>")
      .key(kEsc)
      .wait(60)
      .expect_text(1, 37, "<MNUMAIN>")
      .key(kCtrlEsc);
  MNUMAIN(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

// F7 over the country form opens the country table, which reads other countries into the same
// buffer; the form still writes its own record, with what it held, over the right record.
TEST_F(HotKeys, FormBeneathKeepsItsRecord) {
  p.COU.COUNTRY = "Sweden";
  p.COU.read(p.COU.COUNTRY_KY);
  p.ACTION = 2;
  script.key(F(7)).wait(60).expect_text(4, 36, "<TBLCOU1>");
  script.key(kDown).wait(60).key(kDown).wait(60).key(kEsc).wait(60);
  script.type("Sverige").key(kCtrlEnter);
  UPDCOU(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(p.ACTION, 0);
  auto rows = listed(p.COU, p.COU.ID_KY, [&] {
    return std::to_string(p.COU.ID) + " " + std::string(text::clip(p.COU.COUNTRY)) + " " +
           std::to_string(p.COU.DIVISION);
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"1 Norway 5", "2 Sverige 7", "3 Denmark 9"}));
}

// The form's own record removed in the table F7 opened over it: no other country is overwritten
// with the form's buffer and no write fails; the change stores the record anew, and a delete
// waiting for its confirmation has nothing left to do.
struct RemovedBeneathCase {
  const char* name;
  int16_t action;
  std::vector<std::string> after;
};

class RemovedBeneath : public HotKeys, public ::testing::WithParamInterface<RemovedBeneathCase> {};

TEST_P(RemovedBeneath, FormOverwritesNoOtherRecordAndNeedsNoStopDialog) {
  const RemovedBeneathCase& c = GetParam();
  p.COU.COUNTRY = "Norway";
  p.COU.read(p.COU.COUNTRY_KY);
  p.ACTION = c.action;
  script.key(F(7)).wait(60).expect_text(4, 36, "<TBLCOU1>");
  script.key(kDown).wait(60).key(kDel).wait(60).key(kEnter).wait(60);  // Norway, the second row
  script.key(kEsc).wait(60);
  if (c.action == 2) script.type("Norge").key(kCtrlEnter);
  else script.key(kEnter);
  UPDCOU(p);  // a stop dialog would wait for a key the script does not have
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(p.ACTION, 0);
  EXPECT_EQ(listed(p.COU, p.COU.COUNTRY_KY, [&] { return std::string(text::clip(p.COU.COUNTRY)); }), c.after);
  EXPECT_EQ(p.COU.count(), static_cast<int32_t>(c.after.size()));
}

INSTANTIATE_TEST_SUITE_P(App, RemovedBeneath,
                         ::testing::Values(RemovedBeneathCase{"Change", 2, {"Denmark", "Norge", "Sweden"}},
                                           RemovedBeneathCase{"Delete", 3, {"Denmark", "Sweden"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvex::testing
