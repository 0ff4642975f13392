// The edit loop: completion forwards and backwards, pass-through fields, completion keys, the
// whole pass and the changed flag, over a small form.
#include "runtime/text/datetime.h"
#include "tests/runtime/console/fixture.h"

namespace talvex::console::testing {
namespace {

// Field 1 pass-through, 2 a callsign, 3 a number, 4 a date, 5 a pass-through last field.
class FormTest : public ConsoleTest {
 protected:
  std::string call = std::string(13, ' ');
  int16_t count = 7;
  int32_t day = 0;
  Window w{con, 0x5F};
  Layout form{w, "UPDTEST"};
  void SetUp() override {
    form.pass();
    form.entry(9, 15, call, 13).help("LOGCALLS");
    form.number(10, 15, count, {.digits = 3});
    form.date(11, 15, day);
    form.pass();
    form.show_all();
  }
  // Runs edits until one returns field n; the fields completed on the way.
  std::vector<int> edit_until(int n) {
    std::vector<int> seen;
    while (seen.size() < 20 && (seen.empty() || seen.back() != n)) seen.push_back(form.edit());
    return seen;
  }
};

TEST_F(FormTest, EnterCompletesForwardAndStoresTheText) {
  script.type("W1AW").key(keys::kEnter);
  EXPECT_EQ(form.edit(), 1);
  EXPECT_EQ(form.last_key(), 0);  // a pass-through field reached moving forward
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(form.last_key(), keys::kEnter);
  EXPECT_TRUE(form.changed());
  EXPECT_EQ(call, "W1AW         ");
  EXPECT_EQ(form.next(), 3);
  EXPECT_TRUE(script.done());
}

TEST_F(FormTest, ForwardAndBackKeys) {
  struct Case {
    int key;
    int next;
  } cases[] = {{keys::kEnter, 3}, {keys::kTab, 3}, {keys::kDown, 3},
               {keys::kEsc, 1},   {keys::kShiftTab, 1}, {keys::kUp, 1}};
  for (const Case& c : cases) {
    form.next_field(2);
    script.key(c.key);
    EXPECT_EQ(form.edit(), 2);
    EXPECT_EQ(form.next(), c.next) << "key " << c.key;
  }
}

TEST_F(FormTest, EscBacksUpToFieldOneWhichCompletesWithEsc) {
  form.next_field(3);
  script.key(keys::kEsc).key(keys::kEsc);
  EXPECT_EQ(edit_until(1), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(form.last_key(), keys::kEsc);  // the moving key, so the screen knows to leave
}

TEST_F(FormTest, APassThroughFieldArrivedAtFromAnotherKeyPassesOnForward) {
  form.next_field(2);
  script.key(keys::kUp).key('X');
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(form.edit(), 1);
  EXPECT_EQ(form.last_key(), keys::kUp);
  EXPECT_EQ(form.edit(), 1);  // field 1 has no field before it: editing turns forward
  EXPECT_EQ(form.last_key(), 0);
  EXPECT_EQ(form.next(), 2);
}

TEST_F(FormTest, TheLastPassThroughFieldCompletesWithKeyZero) {
  form.next_field(4);
  script.key(keys::kEnter);
  EXPECT_EQ(edit_until(5), (std::vector<int>{4, 5}));
  EXPECT_EQ(form.last_key(), 0);
}

TEST_F(FormTest, CompletionKeyEndsTheEditInPlaceAndStoresTheText) {
  form.add_completion_key(keys::kCtrlEnter);
  form.next_field(2);
  script.type("DL1AB").key(keys::kCtrlEnter);
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(form.last_key(), keys::kCtrlEnter);
  EXPECT_EQ(call, "DL1AB        ");
  EXPECT_EQ(form.next(), 2);
}

TEST_F(FormTest, KeysThatAreNoLongerCompletionKeysAreRefused) {
  form.add_completion_key(keys::F(7));
  form.clear_completion_keys();
  form.add_completion_key(keys::kCtrlEsc);
  form.remove_completion_key(keys::kCtrlEsc);
  form.next_field(2);
  script.keys({keys::F(7), keys::kCtrlEsc, keys::kEnter});
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(form.last_key(), keys::kEnter);
  EXPECT_EQ(script.tones().size(), 2u);
}

TEST_F(FormTest, WholePassCompletesEveryFieldAtOnceWithKeyZero) {
  form.add_completion_key(keys::kCtrlEnter);
  form.next_field(2);
  script.type("K1ABC").key(keys::kCtrlEnter);
  EXPECT_EQ(form.edit(), 2);
  form.read_all();
  form.next_field(form.field());
  form.whole_pass();
  std::vector<int> fields, keys_seen;
  std::vector<bool> changed;
  while (form.in_pass()) {
    fields.push_back(form.edit());
    keys_seen.push_back(form.last_key());
    changed.push_back(form.changed());
  }
  EXPECT_EQ(fields, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(keys_seen, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(changed, (std::vector<bool>{true, false, false, false}));  // typed before Ctrl-Enter
  EXPECT_TRUE(script.done());
}

TEST_F(FormTest, WholePassStopsWhereTheProgramSendsEditingBack) {
  form.next_field(2);
  form.whole_pass();
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(form.edit(), 3);
  form.next_field(3);  // a check refused field 3
  script.type("12").key(keys::kEnter);
  EXPECT_EQ(form.edit(), 3);
  EXPECT_FALSE(form.in_pass());
  EXPECT_EQ(form.last_key(), keys::kEnter);
  EXPECT_EQ(count, 12);
}

TEST_F(FormTest, WholePassSkipsForwardWhenTheProgramSkips) {
  form.next_field(2);
  form.whole_pass();
  EXPECT_EQ(form.edit(), 2);
  form.next_field(4);
  EXPECT_EQ(form.edit(), 4);
  EXPECT_TRUE(form.in_pass());
}

TEST_F(FormTest, CompletionKeyUndoesAValueTheVariableCannotTake) {
  day = text::day_number({2024, 2, 29});
  form.show(4);
  form.add_completion_key(keys::kCtrlEsc);
  form.next_field(4);
  script.type("20240230").key(keys::kCtrlEsc);  // no 30 February
  EXPECT_EQ(form.edit(), 4);
  EXPECT_EQ(day, text::day_number({2024, 2, 29}));
  EXPECT_EQ(con.read_text(11, 15, 10), "2024/02/29");
}

TEST_F(FormTest, ChangedComparesWithWhatWasLastShown) {
  struct Case {
    const char* typed;
    bool changed;
  } cases[] = {{"W1AW", true}, {"", false}, {"K2XY", false}, {"K2XYZ", true}};
  for (const Case& c : cases) {
    call = "K2XY         ";
    form.show(2);
    form.next_field(2);
    script.type(c.typed).key(keys::kEnter);
    form.edit();
    EXPECT_EQ(form.changed(), c.changed) << c.typed;
  }
}

TEST_F(FormTest, RefusedValueKeepsTheFieldOnForwardAndIsUndoneOnEsc) {
  form.next_field(4);
  script.type("20241345").key(keys::kEnter);  // month 13: refused, stays
  script.key(keys::kEsc);
  EXPECT_EQ(form.edit(), 4);
  EXPECT_EQ(form.last_key(), keys::kEsc);
  EXPECT_EQ(day, 0);
  EXPECT_EQ(con.read_text(11, 15, 10), "    /  /  ");
  EXPECT_EQ(script.tones().size(), 1u);
}

TEST_F(FormTest, F1ShowsTheFieldsHelpThenTheFieldGoesOnWaiting) {
  con.set_help_file("/nonexistent/TALVEX.HLP");
  form.next_field(2);
  script.type("AB").key(keys::F(1)).expect_text(4, 9, "HELP: LOGCALLS").key(keys::kEsc);
  script.expect_text(9, 15, "AB ").type("C").key(keys::kEnter);
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(call, "ABC          ");
}

TEST_F(FormTest, F1OnAFieldWithoutHelpKeyShowsTheScreensHelp) {
  form.next_field(3);
  script.key(keys::F(1)).expect_text(4, 9, "HELP: UPDTEST").key(keys::kEsc).key(keys::kEnter);
  EXPECT_EQ(form.edit(), 3);
}

TEST_F(FormTest, CursorStandsInTheFieldWhileItWaitsAndGoesBackAfterwards) {
  con.cursor_off();
  form.next_field(2);
  script.expect_cursor(9, 15).type("AB").expect_cursor(9, 17).key(keys::kEnter);
  form.edit();
  con.present();
  EXPECT_FALSE(script.screen().cursor_visible);
}

}  // namespace
}  // namespace talvex::console::testing
