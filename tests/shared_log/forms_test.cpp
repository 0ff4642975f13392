// Two positions at the screens of one shared log: the entry form's save refused over the other
// position's change, the new contact saved under the next free number, a save the server fails,
// and the reindex refused while the other position is connected.
#include <string>

#include "logbook/procedures.h"
#include "maintenance/procedures.h"
#include "tests/shared_log/fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

class SharedForms : public SharedLogTest {
 protected:
  console::ScriptBackend& script() { return a->script; }
  void expect_message_line(std::string_view m) { script().expect_text(4, 26, text::centre(m, 30)); }
  void expect_msg(std::string_view m) { script().expect_text(24, 3, text::centre(m, 76)); }
  void expect_stop_dialog(std::string_view m) { script().expect_text(10, 3, m); }
  void run_form() {
    UPDLOG(a->p);
    EXPECT_TRUE(script().done()) << script().remaining();
  }
  // A new contact's callsign, which brings an earlier contact, and its frequency, then Ctrl-Enter.
  void type_worked_before(const char* callsign) {
    script().type(callsign).key(kEnter);
    expect_msg("Pause: This callsign has been worked before (last QSO displayed now)!");
    script().key(kEnter);
    for (int i = 0; i < 9; ++i) script().key(kTab);
    script().type("27.555").key(kCtrlEnter);
  }
  // Position a's form on contact 1 as its table opens it, with "Storgata 1" typed as the address.
  void change_address() {
    ASSERT_TRUE(a->read_contact(1));
    a->p.ACTION = data::CHANGE;
    for (int i = 0; i < 6; ++i) script().key(kEnter);  // QSO number to the operator
    script().type("Storgata 1");
  }
};

// The other position changed the contact while this one had it in the form: the save is refused
// in the stop dialog, the typed address stays in the form with the reason on the message line,
// and the record keeps the other position's change.
TEST_F(SharedForms, ASaveOverTheOtherPositionsChangeKeepsWhatWasTyped) {
  a->add_contact(1, "LA1ABC");
  change_address();
  script().check("the other position changes the contact", [&](const console::ScreenImage&) {
    if (!b->read_contact(1)) return false;
    b->p.LOG.OPERATOR = "Other";
    b->p.LOG.put();
    return b->p.LOG.error_code() == 0;
  });
  script().key(kCtrlEnter);
  expect_stop_dialog("Feil: CHANGED BY ANOTHER POSITION. Ved endring i LOGBOOK");
  script().key(kEnter);
  script().expect_text(10, 15, "Storgata 1");
  expect_message_line("CHANGED BY ANOTHER POSITION");
  script().key(kCtrlEsc);
  run_form();
  ASSERT_TRUE(b->read_contact(1));
  EXPECT_EQ(text::clip(b->p.LOG.OPERATOR), "Other");
  EXPECT_EQ(text::clip(b->p.LOG.ADDRESS), "");
}

// A server failure in the save (here a trigger that refuses it) shows in the stop dialog and keeps
// the typed values; once the cause is gone, Ctrl-Enter saves them.
TEST_F(SharedForms, ASaveTheServerFailsKeepsWhatWasTyped) {
  ASSERT_EQ(exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE 'refused'; END$$"), "");
  ASSERT_EQ(exec("CREATE TRIGGER refuse BEFORE UPDATE ON \"LOGBOOK\" FOR EACH ROW EXECUTE FUNCTION refuse()"), "");
  a->add_contact(1, "LA1ABC");
  change_address();
  script().key(kCtrlEnter);
  expect_stop_dialog("Feil: FILE ERROR: REFUSED. Ved endring i LOGBOOK");
  script().key(kEnter);
  script().expect_text(10, 15, "Storgata 1");
  script().check("the cause is gone", [&](const console::ScreenImage&) {
    return exec("DROP TRIGGER refuse ON \"LOGBOOK\"") == "";
  });
  script().key(kCtrlEnter);
  run_form();
  ASSERT_TRUE(b->read_contact(1));
  EXPECT_EQ(text::clip(b->p.LOG.ADDRESS), "Storgata 1");
}

// The other position saved contact 2 while this one's form, numbered 2, asked whether to save a
// callsign worked this minute: the contact is saved as 3, which the form shows and says.
TEST_F(SharedForms, ANewContactWhoseNumberWasTakenIsSavedUnderTheNextFree) {
  a->add_contact(1, "LA1ABC", 0, text::time_value(10, 30, 20));
  data::Program& p = a->p;
  p.LOG.set_position(p.LOG.QSOID_KY);  // as the table numbers a new contact
  p.LOG.previous();
  p.LOG.clear();
  p.LOG.QSO_ID = 2;
  p.ACTION = data::ADD;
  type_worked_before("LA1ABC");
  expect_msg("LA1ABC worked this minute, QSO 1. Save again? Enter=Yes Esc=No");
  script().check("the other position saves contact 2", [&](const console::ScreenImage&) {
    b->add_contact(2, "SM5XYZ");
    return b->p.LOG.error_code() == 0;
  });
  script().key(kEnter);
  script().expect_text(7, 15, "0000003");
  expect_message_line("SAVED AS QSO NUMBER 3");
  expect_msg("INFO: SAVED AS QSO NUMBER 3");
  script().key(kEnter);
  run_form();
  EXPECT_EQ(p.ACTION, data::DONE);
  ASSERT_TRUE(b->read_contact(3));
  EXPECT_EQ(text::clip(b->p.LOG.CALLSIGN), "LA1ABC");
  ASSERT_TRUE(b->read_contact(2));
  EXPECT_EQ(text::clip(b->p.LOG.CALLSIGN), "SM5XYZ");
}

// The other position saves a contact with the same callsign, and the number this form was given,
// while the operator types: the callsign recalls it as worked before, and the contact is saved
// under the next free number.
TEST_F(SharedForms, WhatTheOtherPositionSavedWhileTypingIsSeen) {
  data::Program& p = a->p;
  p.LOG.clear();
  p.LOG.QSO_ID = 1;  // as the table numbers the first contact
  p.ACTION = data::ADD;
  script().check("the other position saves contact 1", [&](const console::ScreenImage&) {
    b->add_contact(1, "SM5XYZ");
    return b->p.LOG.error_code() == 0;
  });
  type_worked_before("SM5XYZ");
  expect_message_line("SAVED AS QSO NUMBER 2");
  expect_msg("INFO: SAVED AS QSO NUMBER 2");
  script().key(kEnter);
  run_form();
  ASSERT_TRUE(b->read_contact(2));
  EXPECT_EQ(text::clip(b->p.LOG.CALLSIGN), "SM5XYZ");
  EXPECT_EQ(b->p.LOG.count(), 2);
}

// The reindex menu's pack of the logbook says in the stop dialog why it did not run.
TEST_F(SharedForms, TheReindexSaysOtherPositionsAreConnected) {
  a->add_contact(1, "LA1ABC");
  script().type("L").key(kEnter);
  expect_stop_dialog("Feil: OTHER POSITIONS CONNECTED. Ved reindeksering av LOGBOOK");
  script().key(kEnter);
  script().expect_text(11, 49, "<MNUREIDX>").key(kCtrlEsc);
  MNUREIDX(a->p);
  EXPECT_TRUE(script().done()) << script().remaining();
}

}  // namespace
}  // namespace talvex::testing
