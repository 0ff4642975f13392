// The update-form engine over a country form: add, change, delete, abandon, the accept pass and
// its checks, duplicates, write failures, extra keys, lookups and calculated displays.
#include <signal.h>
#include <sys/resource.h>

#include "runtime/text/datetime.h"
#include "tests/engines/fixture.h"

namespace talvex::engines::testing {
namespace {

using namespace talvex::keys;

// Each test fills the country buffer and ACTION, queues keys and screen checks in the script, then
// lets the form run against that script. Afterwards it compares ACTION, the beeps and the names
// stored in the table with what should have happened. The buffer, ACTION and the table belong to
// the program object that test and form share, so tests that loop over cases remove their record
// before the next round. The script has to be complete before the form starts, because the form
// takes its keys from it.
constexpr int kMessageRow = 6, kMessageCol = 26;

class UpdateForm : public EngineTest {
 protected:
  // The buffer of a new country numbered id, as a table prepares it.
  void prepare_add(int16_t id) {
    p.COU.clear();
    p.COU.ID = id;
    p.COU.read(0);
    // An add is 1, a change 2 and a delete 3. A form that did its work leaves 0 here, while an
    // abandoned one leaves the number it was called with, which is how the tests tell the two
    // apart.
    p.ACTION = 1;
  }
  // Reads the record through its name, so the country must have been added before. ACTION is set
  // after the read has been checked.
  void prepare(int action, std::string_view name) {
    p.COU.COUNTRY = name;
    p.COU.read(p.COU.COUNTRY_KY);
    ASSERT_EQ(p.COU.error_code(), 0);
    p.ACTION = static_cast<int16_t>(action);
  }
  // Takes the bare text; it is centred over the 30 columns of the message line before it is
  // compared.
  void expect_message(std::string_view m) { script.expect_text(kMessageRow, kMessageCol, text::centre(m, 30)); }
  // Besides running the form, this checks that the script was used up. A form that leaves too
  // early would otherwise skip the remaining checks unnoticed.
  void run(const Form& f) {
    run_form(p, f);
    EXPECT_TRUE(script.done()) << script.remaining();
  }
};

TEST_F(UpdateForm, EnterThroughEveryFieldAdds) {
  prepare_add(5);
  expect_message("RECORD WILL BE ADDED!");
  // The ID is right-aligned in three columns, so 5 shows behind two blanks.
  script.expect_text(form_row(6), kFormFieldCol, "  5").expect_text(3, 37, "<UPDTEST>");
  // The first Enter passes the prepared ID. Enter on the continent, the last field, writes the
  // record without a Ctrl-Enter.
  script.key(kEnter).type("Norway").key(kEnter).type("12").key(kEnter).type("EU").key(kEnter);
  run(country_form(p));
  EXPECT_EQ(p.ACTION, 0);
  EXPECT_EQ(names(), std::vector<std::string>{"Norway"});
  EXPECT_EQ(beeps(), 0);
}

TEST_F(UpdateForm, ChangeKeepingTheUniqueKeyPassesItsCheck) {
  add_country(5, "Norway");
  prepare(2, "Norway");
  expect_message("RECORD WILL BE CHANGED!");
  // The ID stays 5, which the table already holds for this very record, and that must not count as
  // a duplicate. Ctrl-Enter accepts the rest of the form from the name field.
  script.key(kEnter).type("Sweden").key(kCtrlEnter);
  run(country_form(p));
  EXPECT_EQ(p.ACTION, 0);
  EXPECT_EQ(names(), std::vector<std::string>{"Sweden"});
}

struct DeleteCase {
  // Becomes part of the test's name through the generator below, so it must be unique within the
  // suite and hold nothing but letters, digits and underscores.
  const char* name;
  std::vector<int> keys;
  bool deleted;
  int beeps;
};

class UpdateFormDelete : public UpdateForm, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(UpdateFormDelete, ConfirmsOnTheConfirmationFieldOnly) {
  const DeleteCase& c = GetParam();
  add_country(5, "Norway");
  prepare(3, "Norway");
  expect_message("PRESS ENTER TO DELETE!");
  // The cursor waits on the confirmation field, not on a data field, so the record cannot be
  // edited here.
  script.expect_cursor(form_row(14), 16 + 47);
  for (int k : c.keys) script.key(k);
  run(country_form(p));
  EXPECT_EQ(names().empty(), c.deleted);
  // A declined delete keeps 3.
  EXPECT_EQ(p.ACTION, c.deleted ? 0 : 3);
  EXPECT_EQ(beeps(), c.beeps);
}

// In the last case x, Down and Up are refused with a beep each, which makes 3, and the Enter after
// them still deletes. Both ways of escaping are silent.
INSTANTIATE_TEST_SUITE_P(Keys, UpdateFormDelete,
                         ::testing::Values(DeleteCase{"Enter", {kEnter}, true, 0},
                                           DeleteCase{"CtrlEnter", {kCtrlEnter}, true, 0},
                                           DeleteCase{"Esc", {kEsc}, false, 0},
                                           DeleteCase{"CtrlEsc", {kCtrlEsc}, false, 0},
                                           DeleteCase{"OtherKeysBeep", {'x', kDown, kUp, kEnter}, true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateForm, AbandoningWritesNothingButTheBufferKeepsWhatWasTyped) {
  // Ctrl-Esc leaves from any depth at once. Esc goes back one field, so from the name it takes one
  // to reach the ID and a second to leave.
  for (std::vector<int> leave : {std::vector<int>{kCtrlEsc}, std::vector<int>{kEsc, kEsc}}) {
    add_country(5, "Norway");
    prepare(2, "Norway");
    script.key(kEnter).type("Sweden");
    for (int k : leave) script.key(k);
    run(country_form(p));
    EXPECT_EQ(p.ACTION, 2);
    EXPECT_EQ(text::clip(p.COU.COUNTRY), "Sweden");
    EXPECT_EQ(names(), std::vector<std::string>{"Norway"});
    // The buffer still says Sweden, so the stored name has to be put back before the read can find
    // the record. Without the removal the next round would add number 5 a second time.
    p.COU.COUNTRY = "Norway";
    p.COU.read(p.COU.COUNTRY_KY);
    p.COU.remove();
  }
}

TEST_F(UpdateForm, EscOnTheFirstDataFieldLeavesEvenWhenItIsBlank) {
  prepare_add(5);
  // Enter moves from the ID to the blank name, the first Esc goes back and the second leaves. A
  // blank name is refused on acceptance, but going backwards does not check it, hence no beep.
  script.key(kEnter).key(kEsc).key(kEsc);
  run(country_form(p));
  EXPECT_EQ(p.ACTION, 1);
  EXPECT_EQ(beeps(), 0);
  EXPECT_TRUE(names().empty());
}

struct PassCase {
  const char* name;
  const char* country;
  int16_t division;
  const char* continent;
  int stops_at;  // window row of the refused field; 0 = written
};

class UpdateFormAcceptPass : public UpdateForm, public ::testing::WithParamInterface<PassCase> {};

TEST_P(UpdateFormAcceptPass, StopsAtTheFirstRefusedFieldAndWritesNothing) {
  const PassCase& c = GetParam();
  prepare_add(5);
  p.COU.COUNTRY = c.country;
  p.COU.DIVISION = c.division;
  p.COU.CONTINENT = c.continent;
  // One Ctrl-Enter runs the checks of the fields from here to the end and writes if none refuses.
  // With division 501 the name passes, the pass stops at row 10 and the continent is not reached.
  script.key(kCtrlEnter);  // on field 2
  // A refusal leaves the form open, so the script must abandon it. After a successful write the
  // form has ended by itself, and a further key would stay unused and fail the run.
  if (c.stops_at) script.expect_cursor(form_row(c.stops_at), kFormFieldCol).key(kCtrlEsc);
  run(country_form(p));
  EXPECT_EQ(names().size(), c.stops_at ? 0u : 1u);
  EXPECT_EQ(beeps(), c.stops_at ? 1 : 0);
  EXPECT_EQ(p.ACTION, c.stops_at ? 1 : 0);
}

// 500 and 501 stand on either side of the highest division allowed. Each refused case has one bad
// field, so the row where the cursor stops names the check that caught it.
INSTANTIATE_TEST_SUITE_P(Checks, UpdateFormAcceptPass,
                         ::testing::Values(PassCase{"AllPass", "Norway", 500, "EU", 0},
                                           PassCase{"Required", "", 10, "EU", 8},
                                           PassCase{"Range", "Norway", 501, "EU", 10},
                                           PassCase{"AllowedValues", "Norway", 10, "XX", 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateForm, RefusedFieldIsEditedAgainAndThenAccepted) {
  prepare_add(5);
  // Filled in beforehand so that the final Ctrl-Enter, given on the name, finds nothing more to
  // refuse.
  p.COU.CONTINENT = "EU";
  script.key(kEnter).key(kEnter);  // blank name refused
  script.expect_cursor(form_row(8), kFormFieldCol).type("Norway").key(kCtrlEnter);
  run(country_form(p));
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"Norway"});
}

struct DuplicateCase {
  const char* name;
  // With the check the form itself finds the taken number before it writes. Without it the write
  // goes ahead and fails on the table's key, which gives the other message.
  bool unique_check;
  const char* message;
};

class UpdateFormDuplicate : public UpdateForm, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(UpdateFormDuplicate, ReturnsToTheKeyFieldWithItsMessageUntilCorrected) {
  const DuplicateCase& c = GetParam();
  add_country(5, "Norway");
  prepare_add(5);
  p.COU.COUNTRY = "Sweden";
  p.COU.CONTINENT = "EU";
  script.type("").key(kEnter).key(kCtrlEnter);  // accepted from the name field
  expect_message(c.message);
  // The refusal comes at the end of the pass, yet the cursor goes back to the ID, where the
  // duplicate lies. With 6 in place of 5 the same record is accepted.
  script.expect_cursor(form_row(6), kFormFieldCol).type("6").key(kCtrlEnter);
  run(country_form(p, c.unique_check));
  EXPECT_EQ(p.ACTION, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"Norway", "Sweden"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, UpdateFormDuplicate,
                         ::testing::Values(DuplicateCase{"CheckedEntry", true, "CREATES DUPLICATE ENTRY!"},
                                           DuplicateCase{"WrittenKey", false, "CREATES DUPLICATE KEY"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes beyond a file-size limit fail as on a full disk, also for root (who ignores chmod).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the form can report.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit l = saved_;
    // Just the soft limit is lowered. It may be raised again up to the hard limit, which an
    // ordinary process could not undo once lowered.
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  // The limit holds for the whole process, so it should be lifted before anything else has to
  // write to a file.
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_;
};

// After the stop dialog the record is still in the form as typed, with the cause on the
// message line; once the cause is gone, Ctrl-Enter writes it.
TEST_F(UpdateForm, WriteFailureShowsTheStopDialogAndKeepsTheRecordToWriteAgain) {
  struct Case {
    const char* name;
    // Brings the failure about and returns the limit that keeps it going, or null where closing
    // the table is enough.
    std::function<std::unique_ptr<FileSizeLimit>()> cause;
    const char* message;
    const char* line;  // the message line after the dialog
  };
  std::vector<Case> cases = {
      {"closed file", [&] { p.COU.close(); return nullptr; }, "Feil: FILE NOT OPEN. Ved oppretting til COUNTRY",
       "FILE NOT OPEN"},
      {"file size limit", [] { return std::make_unique<FileSizeLimit>(0); },
       "Feil: FILE ERROR: DISK I/O ERROR. Ved oppretting til COUNTRY", "FILE ERROR: DISK I/O ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with a freshly opened table, whatever state the case before left it in.
    p.COU.close();
    p.COU.open();
    prepare_add(5);
    p.COU.COUNTRY = "Norway";
    p.COU.CONTINENT = "EU";
    // Declared ahead of the script's check, which captures it by reference and lifts the limit in
    // the middle of the run.
    std::unique_ptr<FileSizeLimit> limit;
    script.key(kCtrlEnter).expect_text(10, 3, c.message).key(kEnter);
    script.expect_text(form_row(8), kFormFieldCol, "Norway");
    expect_message(c.line);
    // Used as a step rather than a check: it removes the cause while the form is still open,
    // between the two Ctrl-Enters, and returns true so that the script goes on.
    script.check("the cause gone", [&](const console::ScreenImage&) {
      limit.reset();
      if (!p.COU.is_open()) p.COU.open();
      return true;
    });
    script.key(kCtrlEnter);
    // Comes last before the run, since preparing the buffer needs a working table.
    limit = c.cause();
    run(country_form(p));
    // Lifts the limit even if the script did not get as far as its own reset; otherwise the steps
    // below could fail for the wrong reason.
    limit.reset();
    EXPECT_EQ(p.ACTION, 0);
    // Reopened so that the names come from what a newly opened table finds.
    p.COU.close();
    p.COU.open();
    EXPECT_EQ(names(), (std::vector<std::string>{"Norway"}));
    p.COU.ID = 5;
    p.COU.read(p.COU.ID_KY);
    p.COU.remove();
    ASSERT_EQ(p.COU.error_code(), 0) << p.COU.error_text();
  }
}

TEST_F(UpdateForm, EscInTheStopDialogEndsTheProgram) {
  prepare_add(5);
  p.COU.COUNTRY = "Norway";
  p.COU.CONTINENT = "EU";
  p.COU.close();
  script.key(kCtrlEnter).key(kEsc);
  // The dialog ends the program by an exception, so run_form does not return and the fixture's
  // run, which checks the script after it, is not used.
  EXPECT_THROW(run_form(p, country_form(p)), console::ProgramEnd);
}

TEST_F(UpdateForm, ExtraKeyKeepsActionAsideAndEditingGoesOnInTheSameField) {
  prepare_add(5);
  Form f = country_form(p);
  int16_t seen = -1;
  f.keys = {{F(2), [&](FormRun& run) {
               seen = run.p.ACTION;
               // The form must put its own 1 back after the hook. If it took over the 4, the
               // record would not be added and ACTION would not end as 0.
               run.p.ACTION = 4;  // as a called procedure may leave it
               run.p.COU.DIVISION = 42;
               // The hook changed the buffer behind the form's back; this draws field 4, the
               // division, anew, which the check for 42 relies on.
               run.show(4);
             }}};
  // Row, column and width within the window, then the text. Window column 5 is screen column 21,
  // and with 42 in the buffer the text is "twice 84".
  f.displays = {{16, 5, 10, [&] { return "twice " + std::to_string(2 * p.COU.DIVISION); }}};
  script.key(kEnter).type("Norway").key(F(2));
  script.expect_text(form_row(10), kFormFieldCol, " 42").expect_text(form_row(16), 21, "twice 84");
  // The cursor stands behind the six letters of Norway, so the key did not leave or restart the
  // field.
  script.expect_cursor(form_row(8), kFormFieldCol + 6).key(kEnter).key(kEnter).type("EU").key(kEnter);
  run(f);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(p.ACTION, 0);
  EXPECT_EQ(names(), std::vector<std::string>{"Norway"});
}

// The refresh hook reads what the displays show before each pass draws them, not during an
// accept pass; the displays only format it.
TEST_F(UpdateForm, RefreshRunsBeforeTheDisplaysOfEveryPassButNotInAnAcceptPass) {
  prepare_add(5);
  Form f = country_form(p);
  int refreshes = 0;
  std::string shown;
  // The display below returns this string as it is. If the hook ran after the drawing, the screen
  // would show the value of the pass before.
  f.refresh = [&](FormRun& run) {
    ++refreshes;
    shown = "div " + std::to_string(run.p.COU.DIVISION);
  };
  f.displays = {{16, 5, 10, [&] { return shown; }}};
  script.key(kEnter).type("Norway").key(kEnter).type("7").key(kEnter);
  // The text is padded to the display's width of 10. The blank continent then stops the first
  // accept pass at row 12.
  script.expect_text(form_row(16), 21, "div 7     ").key(kCtrlEnter).expect_cursor(form_row(12), kFormFieldCol);
  script.type("EU").key(kCtrlEnter);
  run(f);
  EXPECT_EQ(p.ACTION, 0);
  // On opening, then after each field the operator completes (the first field, ID, country,
  // division), after the first Ctrl-Enter, its refusal of the blank continent and the second
  // Ctrl-Enter: 8. None while the second pass completes the continent and writes.
  EXPECT_EQ(refreshes, 8);
}

TEST_F(UpdateForm, FieldStatedAtAnotherNumberFailsTheBuild) {
  prepare_add(5);
  Form f = country_form(p);
  // The list begins with field 2, so entry i stands at i + 2: entry 1 is field 3 and entry 2 is
  // field 4.
  f.fields[1].number(3);  // right: the country is field 3
  script.key(kCtrlEsc);
  run(f);
  f.fields[2].number(5);  // wrong: the division is field 4
  try {
    // The stated number is checked while the form is built, so no keys are queued for this run.
    run_form(p, f);
    ADD_FAILURE() << "the form was built";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "UPDTEST: the field listed as 5 stands at 4");
  }
}

TEST_F(UpdateForm, LookupCallsTheTableWithActionFourAndTakesTheChoice) {
  struct Case {
    const char* name;
    const char* typed;
    bool chosen;
    int calls;
    const char* stored;  // "" = still editing the field, then abandoned
    bool read_fails = false;  // the read failed (a server gone): said, and no table called
  };
  for (const Case& c : {Case{"found", "EU", false, 0, "EU"}, Case{"chosen", "XX", true, 1, "AS"},
                        Case{"nothing chosen", "XX", false, 1, ""}, Case{"read failed", "XX", false, 0, "", true}}) {
    SCOPED_TRACE(c.name);
    prepare_add(5);
    p.COU.COUNTRY = "Norway";
    Form f = country_form(p);
    int calls = 0;
    std::string choice;
    // Replaces the continent field by one with a lookup. Its parts are the test whether the typed
    // value is known, the table looked in, the procedure called when it is not, and the step that
    // takes the choice.
    f.fields[3] = string_field(12, 20, p.COU.CONTINENT, 10).lookup(
        [&] {
          // The test returns false here too, so the form must look at the error before it treats
          // the value as unknown and calls the table.
          if (c.read_fails) p.FILES.set_error(files::SERVER_NOT_REACHABLE);
          return text::clip(p.COU.CONTINENT) == "EU";
        },
        p.COU,
        [&](Program& q) {
          ++calls;
          EXPECT_EQ(q.ACTION, 4);
          // Setting ACTION to 0 tells the form that something was chosen. Left at 4, it means no
          // choice, and the cursor stays on the continent.
          if (c.chosen) q.ACTION = 0, choice = "AS";
        },
        [&] { p.COU.CONTINENT = choice; });
    // The three Enters pass the ID, the name and the division.
    script.keys({kEnter, kEnter, kEnter}).type(c.typed).key(kEnter);
    if (c.read_fails) script.expect_text(10, 3, "Feil: SERVER NOT REACHABLE. Ved lesing fra COUNTRY").key(kEnter);
    if (!*c.stored) script.expect_cursor(form_row(12), kFormFieldCol).key(kCtrlEsc);
    run(f);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(p.ACTION, *c.stored ? 0 : 1);
    if (*c.stored) {
      // Reads the record back, so the comparison is with the stored continent and not with what
      // the form left in the buffer. Removing it frees number 5 for the next case.
      p.COU.COUNTRY = "Norway";
      p.COU.read(p.COU.COUNTRY_KY);
      EXPECT_EQ(text::clip(p.COU.CONTINENT), c.stored);
      p.COU.remove();
    }
  }
}

TEST_F(UpdateForm, FormOfItsOwnReadsChoosesAndWritesThroughItsHooks) {
  int32_t from = 0;
  Form f;
  f.frame = {.tag = "UPDVARS", .window = {6, 18, 16, 47, 0x5F}, .title = "PRINT"};
  f.fields = {date_field(7, 25, from).label(7, 5, "From date:")};
  int writes = 0;
  f.on_open = [&](FormRun& run) {
    // Set on opening, before the first drawing, so the date is already on the screen when the
    // script looks.
    from = text::day_number({2024, 1, 1});
    run.p.ACTION = 2;
  };
  f.on_write = [&](FormRun& run) {
    ++writes;
    EXPECT_EQ(run.p.ACTION, 2);
    // True reports the write as done; the form then ends and sets ACTION to 0.
    return true;
  };
  // Window positions count from 1: row 7 of a window at row 6 is screen row 12, and column 25 from
  // column 18 is screen column 42.
  script.expect_text(6 + 6, 18 + 24, "2024/01/01").key(kCtrlEnter);
  run(f);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(p.ACTION, 0);
}

}  // namespace
}  // namespace talvex::engines::testing
