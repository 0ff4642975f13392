// Each field kind: what it shows, which keys it takes and refuses, how it completes.
#include <functional>

#include "runtime/text/datetime.h"
#include "runtime/text/strings.h"
#include "tests/runtime/console/fixture.h"

namespace talvex::console::testing {
namespace {

using FieldTest = ConsoleTest;

// Keys typed into a string field holding "ABCDE     " (overwrite mode) and the text it stores.
TEST_F(FieldTest, EntryEditingKeys) {
  struct Case {
    std::vector<int> keys;
    const char* stored;
    bool insert = false;
  } cases[] = {
      {{'X'}, "X         "},                                        // the first character replaces
      {{keys::kRight, 'X'}, "AXCDE     "},                          // an editing key first keeps
      {{keys::kEnd, 'F'}, "ABCDEF    "},
      {{keys::kEnd, keys::kLeft, keys::kBackspace}, "ABCE      "},
      {{keys::kHome, keys::kDel}, "BCDE      "},
      {{keys::kRight, keys::kIns, 'X'}, "AXBCDE    ", false},
      {{keys::kBackspace}, "ABCDE     "},                            // nothing before the cursor
      {{keys::kIns, 'Z'}, "ZABCDE    "},                           // Ins is a key too: it keeps
  };
  for (const Case& c : cases) {
    con.set_insert_mode(c.insert);
    std::string var = "ABCDE     ";
    Layout form(con, 1, 1, "T");
    form.entry(1, 1, var, 10);
    form.show_all();
    for (int k : c.keys) script.key(k);
    script.key(keys::kEnter);
    form.edit();
    EXPECT_EQ(var, c.stored) << "case " << (&c - cases);
  }
}

TEST_F(FieldTest, InsertIntoAFullFieldBeepsAndKeepsTheText) {
  std::string var = "ABC";
  Layout form(con, 1, 1, "T");
  form.entry(1, 1, var, 3);
  form.show_all();
  con.set_insert_mode(true);
  script.keys({keys::kRight, 'X', keys::kEnd, 'Y', keys::kEnter});
  form.edit();
  EXPECT_EQ(var, "ABC");
  EXPECT_EQ(script.tones(), (std::vector<Tone>{{150, 16}, {150, 16}}));
}

TEST_F(FieldTest, LongStringScrollsSidewaysInItsWidth) {
  std::string var(90, ' ');
  Layout form(con, 1, 1, "T");
  form.entry(20, 15, var, 90, 63);
  form.show_all();
  script.type(std::string(70, 'q')).expect_text(20, 15, std::string(62, 'q') + " ").expect_cursor(20, 77);
  script.key(keys::kEnter);
  form.edit();
  EXPECT_EQ(var, std::string(70, 'q') + std::string(20, ' '));
  EXPECT_EQ(con.read_text(20, 15, 64), std::string(63, 'q') + " ");  // from its start again
}

// A number picture shows the variable as the screen does, and takes back what the operator types.
TEST_F(FieldTest, NumberPictures) {
  struct Case {
    NumberPicture pic;
    int32_t value;
    const char* shown;
    const char* typed;
    std::optional<int32_t> stored;  // nullopt: Enter refused it (the operator then leaves with Esc)
    bool beeps;
  } cases[] = {
      {{.digits = 7, .zeros = true}, 42, "0000042", "123", 123, false},
      {{.digits = 3}, 5, "  5", "1000", 100, true},  // the field is full at the fourth digit
      {{.digits = 2, .decimals = 3}, 27555, "27.555", "26.9", 26900, false},
      {{.digits = 2, .decimals = 3}, 0, " 0.000", "271", std::nullopt, true},
      {{.digits = 3, .sign = true}, -1, "  -1", "-12", -12, false},
      {{.digits = 3, .sign = true, .zeros = true}, -5, "-005", "", -5, false},
      {{.digits = 3}, 0, "  0", "-1", 1, true},  // no sign in the picture
      {{.digits = 3}, 7, "  7", "x", 7, true},   // a refused first character replaces nothing
      {{.digits = 3}, 9, "  9", "", 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int32_t var = c.value;
    Layout form(con, 1, 1, "T");
    form.number(1, 1, var, c.pic);
    form.show_all();
    EXPECT_EQ(con.read_text(1, 1, c.pic.width()), c.shown);
    script.clear_tones();
    script.type(c.typed).key(keys::kEnter);
    if (!c.stored) script.key(keys::kEsc);
    form.edit();
    EXPECT_EQ(var, c.stored.value_or(c.value));
    EXPECT_EQ(!script.tones().empty(), c.beeps);
    EXPECT_TRUE(script.done());
  }
}

// A frequency takes MHz with a point or a comma, and kHz as a whole number; what it refuses is
// said to the layout's refusal handler.
TEST_F(FieldTest, FrequencyTakesACommaAndKilohertz) {
  struct Case {
    const char* typed;
    std::optional<int32_t> stored;  // nullopt: refused, the variable keeps 1
  } cases[] = {
      {"27.555", 27555}, {"27,555", 27555}, {"27555", 27555}, {"7125", 7125}, {"27", 27000},
      {"99999", 99999},  {"100", 100},      {"0,5", 500},     {"", 1},        {"2.5555", std::nullopt},
      {"27,5.5", std::nullopt}, {"123,4", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int32_t var = 1;
    std::string said;
    Layout form(con, 1, 1, "T");
    form.on_refused([&said](std::string_view why) { said = why; });
    form.entry(1, 1, bind_frequency(var, {.digits = 2, .decimals = 3}, "FREQUENCY AS 27.555 OR 27555!"));
    form.show_all();
    script.type(c.typed).key(keys::kEnter);
    if (!c.stored) script.key(keys::kEsc);
    form.edit();
    EXPECT_EQ(var, c.stored.value_or(1));
    EXPECT_EQ(said, c.stored ? "" : "FREQUENCY AS 27.555 OR 27555!");
    EXPECT_TRUE(script.done());
  }
}

// A field of capitals types every letter as its capital; other characters stay as typed.
TEST_F(FieldTest, CapitalsFieldTypesLettersAsCapitals) {
  std::string var = text::fit("", 13);
  Layout form(con, 1, 1, "T");
  form.entry(1, 1, bind_capitals(var, 13));
  form.show_all();
  script.type("la1é/-ø").key(keys::kEnter);
  form.edit();
  EXPECT_EQ(var, text::fit("LA1É/-Ø", 13));
}

TEST_F(FieldTest, NumberBindsEveryIntegerWidthAndRefusesWhatItsTypeCannotHold) {
  uint8_t equ = 3;
  int16_t channel = 0;
  Layout form(con, 1, 1, "T");
  form.number(1, 1, equ, {.digits = 3});
  form.number(2, 1, channel, {.digits = 3, .sign = true});
  form.show_all();
  script.type("300").key(keys::kEnter).key(keys::kEsc);
  form.edit();
  EXPECT_EQ(equ, 3);
  script.type("-40").key(keys::kEnter);
  form.next_field(2);
  form.edit();
  EXPECT_EQ(channel, -40);
}

TEST_F(FieldTest, DateAndTimeKeepTheirSeparators) {
  int32_t day = text::day_number({2024, 5, 17});
  int32_t at = text::time_value(9, 5);
  Layout form(con, 1, 1, "T");
  form.date(1, 1, day);
  form.time(2, 1, at);
  form.show_all();
  EXPECT_EQ(con.read_text(1, 1, 10), "2024/05/17");
  EXPECT_EQ(con.read_text(2, 1, 5), "09:05");
  script.type("20231231").expect_text(1, 1, "2023/12/31").key(keys::kEnter);
  form.edit();
  EXPECT_EQ(day, text::day_number({2023, 12, 31}));
  script.keys({keys::kEnd, keys::kBackspace, '7', keys::kHome, keys::kDel, keys::kEnter});
  form.next_field(2);
  script.key(keys::kEsc);
  form.edit();  // " 9:07": a blanked hour digit is no valid time, Enter refuses it
  EXPECT_EQ(at, text::time_value(9, 5));
  script.type("2359").key(keys::kEnter);
  form.next_field(2);
  form.edit();
  EXPECT_EQ(at, text::time_value(23, 59));
}

TEST_F(FieldTest, BlankDateStoresNoDate) {
  int32_t day = text::day_number({2024, 5, 17});
  Layout form(con, 1, 1, "T");
  form.date(1, 1, day);
  form.show_all();
  script.keys({' ', keys::kEnter});
  form.edit();
  EXPECT_EQ(day, 0);
  EXPECT_EQ(con.read_text(1, 1, 10), "    /  /  ");
}

TEST_F(FieldTest, DisplayFieldsTakeNoNumberAndShowCalculatedText) {
  std::string message = "RECORD WILL BE ADDED!";
  int watts = 4;
  Layout form(con, 1, 1, "T");
  form.pass();
  form.display(4, 26, message, 30);
  form.display(18, 19, [&] { return "Base " + std::to_string(watts) + " Watts"; }, 59);
  form.pass();
  EXPECT_EQ(form.count(), 2);
  form.show_all();
  EXPECT_EQ(con.read_text(4, 26, 21), "RECORD WILL BE ADDED!");
  watts = 100;
  form.show_displays();
  EXPECT_EQ(con.read_text(18, 19, 15), "Base 100 Watts ");
}

class ChoiceTest : public ConsoleTest {
 protected:
  std::string mode = "USB";
  Layout form{con, 1, 1, "T"};
  ChoiceField& field = form.choice(16, 15, mode, {"AM", "FM", "USB", "LSB", "CW", "DIG"}, {19, 22, 25, 29, 33, 36});
  void SetUp() override {
    field.colours(0x5F, 0x1E);
    form.show_all();
  }
};

TEST_F(ChoiceTest, ShowsTheChosenTextAndHighlightsItAmongTheItems) {
  EXPECT_EQ(con.read_text(16, 15, 3), "USB");
  EXPECT_EQ(con.read_text(16, 19, 20), "AM FM USB LSB CW DIG");
  EXPECT_EQ(con.attr_at(16, 25), 0x1E);
  EXPECT_EQ(con.attr_at(16, 22), 0x5F);
}

TEST_F(ChoiceTest, KeysCycleAndPick) {
  struct Case {
    std::vector<int> keys;
    const char* stored;
  } cases[] = {
      {{' '}, "LSB"}, {{keys::kRight, keys::kRight, keys::kRight, keys::kRight}, "AM "},
      {{keys::kLeft}, "FM "}, {{'d'}, "DIG"}, {{keys::kHome}, "AM "}, {{keys::kEnd}, "DIG"},
      {{'Q'}, "USB"},  // no item begins with Q: beep
  };
  for (const Case& c : cases) {
    mode = "USB";
    form.show_all();
    for (int k : c.keys) script.key(k);
    script.key(keys::kEnter);
    form.edit();
    EXPECT_EQ(mode, c.stored);
    EXPECT_TRUE(form.changed() == (std::string(c.stored) != "USB"));
  }
}

// The logbook menu's three items, and a grid like the reindex menu's.
class MenuTest : public ConsoleTest {
 protected:
  std::string value = std::string(32, ' ');
  Window w{con, 6, 23, 15, 18, 0x3F};
  Layout form{w, "MNULOG"};
  void add(std::vector<MenuItem> items) {
    form.pass();
    form.pass();
    form.menu(value, std::move(items), 13).colours(0x3F, 0x5E);
    form.show_all();
    form.next_field(3);
  }
  int highlighted(int row, int col) const { return con.attr_at(w.row() + row - 1, w.col() + col - 1) == 0x5E; }
};

TEST_F(MenuTest, EnterChoosesTheHighlightedItemAndTheChoiceIsKept) {
  add({{" by QSO Id", 6, 3}, {" by Callsign", 9, 3}, {" by Operator", 12, 3}});
  EXPECT_TRUE(highlighted(6, 3));
  script.keys({keys::kDown, keys::kEnter});
  EXPECT_EQ(form.edit(), 3);
  EXPECT_EQ(con.chosen(), 2);
  EXPECT_EQ(value, std::string(" by Callsign") + std::string(20, ' '));
  EXPECT_EQ(form.next(), 3);
  form.add_completion_key(keys::F(7));
  script.keys({keys::kDown, keys::F(7)});  // a completion key keeps the chosen number
  form.edit();
  EXPECT_EQ(con.chosen(), 2);
  EXPECT_TRUE(highlighted(12, 3));
  script.key(keys::kEsc);
  form.edit();
  EXPECT_EQ(con.chosen(), 0);
  EXPECT_EQ(form.last_key(), keys::kEsc);
  EXPECT_EQ(form.next(), 2);
}

TEST_F(MenuTest, MovementKeys) {
  std::vector<MenuItem> grid = {{"Logbook", 3, 3},   {"Country", 3, 18}, {"Frequency", 6, 3},
                                {"Iota", 6, 18},     {"Equipment", 9, 3}, {"Mycalls", 9, 18}};
  add(grid);
  struct Case {
    std::vector<int> keys;
    int chosen;
  } cases[] = {
      {{keys::kRight}, 2}, {{keys::kDown, keys::kDown, keys::kRight}, 6}, {{keys::kLeft}, 1},
      {{keys::kEnd}, 6},   {{keys::kTab, keys::kTab}, 3}, {{keys::kShiftTab}, 6},
      {{'i'}, 4},          {{'e', 'E'}, 5},  // the next item after the highlight, wrapping
      {{keys::kDown, keys::kDown, keys::kDown}, 5},
  };
  for (const Case& c : cases) {
    value = std::string(32, ' ');
    form.show_all();
    form.next_field(3);
    for (int k : c.keys) script.key(k);
    script.key(keys::kEnter);
    form.edit();
    EXPECT_EQ(con.chosen(), c.chosen) << "case " << (&c - cases);
  }
}

TEST_F(MenuTest, UpWithNoItemAboveCompletesAsEsc) {
  add({{"Exit", 7, 5}, {"Logbook", 7, 24}});
  script.keys({keys::kRight, keys::kUp});
  EXPECT_EQ(form.edit(), 3);
  EXPECT_EQ(form.last_key(), keys::kEsc);
  EXPECT_EQ(con.chosen(), 0);
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(form.last_key(), keys::kEsc);
}

TEST_F(MenuTest, WholePassLeavesTheChoiceAlone) {
  add({{"A", 3, 3}, {"B", 6, 3}});
  form.add_completion_key(keys::kCtrlEnter);
  script.keys({keys::kDown, keys::kEnter, keys::kUp, keys::kCtrlEnter});  // B chosen, A highlighted
  form.edit();
  form.edit();
  EXPECT_TRUE(highlighted(3, 3));
  form.next_field(1);
  form.whole_pass();
  while (form.in_pass()) form.edit();
  EXPECT_EQ(form.field(), 3);
  EXPECT_EQ(form.last_key(), 0);
  EXPECT_EQ(con.chosen(), 2);
}

// A five-row list of which the program has filled some rows.
class PointTest : public ConsoleTest {
 protected:
  int16_t bar = 1;
  Window w{con, 4, 12, 20, 58, 0x1F};
  Layout form{w, "TBLCOU1"};
  void fill(int rows) {
    form.pass();
    form.pass();
    form.point(10, 4, 5, 51, bar).colours(0x1F, 0x70);
    for (int r = 1; r <= 5; ++r) w.write(9 + r, 4, std::string(51, r <= rows ? static_cast<char>('0' + r) : ' '));
    form.show_all();
    form.next_field(3);
  }
  bool bar_on(int r) const { return con.attr_at(w.row() + 9 + r - 1, w.col() + 3) == 0x70; }
};

TEST_F(PointTest, BehaviourTable) {
  struct Case {
    int filled, start;
    std::vector<int> keys;  // the last one completes the field
    int bar, next, key;     // bar row, next field and last key after completion
  } cases[] = {
      {5, 3, {keys::kUp, keys::kUp, keys::kUp}, 1, 3, keys::kUp},
      {5, 4, {keys::kDown, keys::kDown}, 5, 3, keys::kDown},
      {3, 2, {keys::kDown, keys::kDown}, 5, 3, keys::kDown},   // through the empty rows
      {5, 3, {keys::kHome, keys::kEnter}, 1, 3, keys::kEnter},
      {3, 1, {keys::kEnd, keys::kDel}, 3, 3, keys::kDel},
      {5, 4, {keys::kTab, keys::kTab}, 5, 4, keys::kTab},      // forward from the last row
      {3, 2, {keys::kRight, keys::kRight}, 3, 4, keys::kRight},
      {5, 2, {keys::kShiftTab, keys::kShiftTab}, 1, 2, keys::kShiftTab},
      {5, 2, {keys::kLeft, keys::kLeft}, 1, 2, keys::kLeft},
      {5, 3, {keys::kEsc}, 3, 2, keys::kEsc},
      {5, 3, {'7'}, 3, 3, '7'},
      {5, 3, {keys::kF1 + 3, keys::kPgDn}, 3, 3, keys::kPgDn},  // F4 beeps, PgDn completes
      {4, 9, {keys::kIns}, 1, 3, keys::kIns},                    // a bar row out of range is 1
      {2, 5, {keys::kBackspace}, 1, 3, keys::kBackspace},        // an empty bar row: the first filled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(&c - cases));
    ScriptBackend s;
    Console c2(s);
    Window w2(c2, 4, 12, 20, 58, 0x1F);
    Layout l(w2, "TBL");
    l.pass();
    l.pass();
    int16_t b = static_cast<int16_t>(c.start);
    l.point(10, 4, 5, 51, b).colours(0x1F, 0x70);
    l.pass();
    for (int r = 1; r <= c.filled; ++r) w2.write(9 + r, 4, "row");
    l.next_field(3);
    for (int k : c.keys) s.key(k);
    EXPECT_EQ(l.edit(), 3);
    EXPECT_EQ(b, c.bar);
    EXPECT_EQ(l.next(), c.next);
    EXPECT_EQ(c2.last_key(), c.key);
    EXPECT_TRUE(s.done());
  }
}

TEST_F(PointTest, TheBarIsShownAndFollowsTheVariable) {
  fill(5);
  bar = 4;
  form.show(3);
  EXPECT_TRUE(bar_on(4));
  EXPECT_FALSE(bar_on(1));
}

TEST_F(PointTest, AnEmptyListCompletesForwardAtOnceAndShowsNoBar) {
  fill(2);
  EXPECT_TRUE(bar_on(1));
  for (int r = 1; r <= 2; ++r) w.write(9 + r, 4, std::string(51, ' '));  // the list empties
  EXPECT_EQ(form.edit(), 3);
  EXPECT_EQ(form.last_key(), 0);
  EXPECT_TRUE(script.done());
  for (int r = 1; r <= 5; ++r) EXPECT_FALSE(bar_on(r)) << "row " << r;
}

TEST_F(PointTest, AfterDownThroughEmptyRowsTheBarComesBackToTheFirstRow) {
  fill(2);
  bar = 2;
  script.key(keys::kDown);
  form.edit();
  EXPECT_EQ(bar, 5);
  for (int r = 1; r <= 5; ++r) EXPECT_FALSE(bar_on(r)) << "row " << r;  // none on the empty row 5
  script.expect_attr(13, 15, 0x70).key(keys::kEnter);  // bar on row 1 (screen row 13)
  form.edit();
  EXPECT_EQ(bar, 1);
}

class TextTest : public ConsoleTest {
 protected:
  std::string memo = std::string(918, ' ');
  Window w{con, 15, 4, 6, 74, 0x1F};
  Layout form{w, "UPDLOG_M"};
  void SetUp() override {
    form.pass(5, 72);
    form.text(2, 13, 5, 51, 18, memo).help("LOGMEMO");
    form.pass(2, 64);
    form.show_all();
    form.next_field(2);
  }
};

TEST_F(TextTest, TypingRunsOnFromLineToLineAndScrollsTheView) {
  script.type(std::string(51 * 5, 'a') + "bc");
  script.expect_text(16, 16, std::string(51, 'a')).expect_text(20, 16, "bc ").expect_cursor(20, 18);
  script.key(keys::kTab);
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(form.next(), 3);
  EXPECT_EQ(memo.substr(255, 3), "bc ");
}

TEST_F(TextTest, NothingCanBeTypedBeyondTheLastLine) {
  script.type(std::string(918, 'x')).type("y").key(keys::kEsc);
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(memo, std::string(918, 'x'));
  EXPECT_EQ(script.tones().size(), 1u);
  EXPECT_EQ(form.last_key(), keys::kEsc);
  EXPECT_EQ(form.next(), 1);
}

// From just after the last character of line 18, Up and PgUp move as from that character.
TEST_F(TextTest, UpFromTheEndOfTheLastLineGoesToTheLineAbove) {
  script.type(std::string(918, 'x')).expect_cursor(20, 66);
  script.key(keys::kUp).expect_cursor(19, 66).type("U").key(keys::kTab);
  form.edit();
  EXPECT_EQ(memo[16 * 51 + 50], 'U');

  form.show_all();
  form.next_field(2);
  script.type(std::string(918, 'x')).key(keys::kPgUp).expect_cursor(16, 66).type("P").key(keys::kTab);
  form.edit();
  EXPECT_EQ(memo[12 * 51 + 50], 'P');
}

TEST_F(TextTest, LineEditingKeys) {
  memo.replace(0, 5, "HELLO");
  memo.replace(51, 5, "WORLD");
  form.show_all();
  con.set_insert_mode(true);
  script.keys({keys::kEnd, '!', keys::kDown, keys::kHome, keys::kDel, keys::kEnter, 'Z', keys::kHome,
               keys::kBackspace, keys::kTab});
  form.edit();
  EXPECT_EQ(memo.substr(0, 8), "HELLO!  ");
  EXPECT_EQ(memo.substr(51, 8), "ORLD    ");
  EXPECT_EQ(memo.substr(100, 5), "  Z  ");  // Backspace at a line's start joins nothing
}

}  // namespace
}  // namespace talvex::console::testing
