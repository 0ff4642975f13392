// What the console does besides fields: help, the stop dialog, the idle and end procedures, the
// type-ahead, and the scripted backend's clock and failures.
#include <cstdio>
#include <fstream>

#include "runtime/console/help.h"
#include "runtime/text/datetime.h"
#include "tests/runtime/console/fixture.h"

namespace talvex::console::testing {
namespace {

class HelpTest : public ConsoleTest {
 protected:
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("talvex_help_" + std::to_string(::getpid()) + ".HLP");
  void SetUp() override {
    std::ofstream out(file);
    out << "# comment before any topic\n[LOGCALLS]\nThe callsign of the other station.\n\n"
        << "[logdate]\nDate: Zürich\n";
    for (int i = 1; i <= 30; ++i) out << "line " << i << "\n";
    con.set_help_file(file);
  }
  void TearDown() override { std::filesystem::remove(file); }
};

TEST_F(HelpTest, ReadsOneTopicByKeyInAnyCase) {
  HelpTopic t = read_help(file, "LOGCALLS");
  EXPECT_TRUE(t.found);
  EXPECT_EQ(t.lines, (std::vector<std::string>{"The callsign of the other station."}));
  t = read_help(file, "LOGDATE ");
  EXPECT_EQ(t.lines.size(), 31u);
  EXPECT_EQ(t.lines[0], "Date: Zürich");
}

TEST_F(HelpTest, MissingFileOrTopicSaysSo) {
  HelpTopic t = read_help(file, "NOSUCH");
  EXPECT_FALSE(t.found);
  EXPECT_EQ(t.lines[0], "There is no help for NOSUCH in " + file.filename().string() + ".");
  t = read_help("/nonexistent/TALVEX.HLP", "LOGCALLS");
  EXPECT_EQ(t.lines[0], "The help file TALVEX.HLP cannot be found.");
}

TEST_F(HelpTest, WindowScrollsAndRestoresTheScreenAndLastKey) {
  con.write(10, 10, "BENEATH");
  con.set_last_key(keys::F(7));
  script.expect_text(6, 8, "Date: Zürich").expect_text(19, 8, "line 13 ")
      .keys({keys::kDown, keys::kDown})
      .expect_text(6, 8, "line 2 ")
      .keys({keys::kEnd}).expect_text(19, 8, "line 30").key(keys::kPgUp).expect_text(6, 8, "line 3 ")
      .key('x')  // beeps
      .key(keys::kEsc);
  con.help("LOGDATE");
  EXPECT_EQ(con.read_text(10, 10, 7), "BENEATH");
  EXPECT_EQ(con.last_key(), keys::F(7));
  EXPECT_EQ(script.tones().size(), 1u);
  EXPECT_TRUE(script.done());
}

TEST_F(ConsoleTest, StopDialogEnterReturnsEscEndsTheProgram) {
  con.write(12, 3, "FORM");
  script.expect_text(10, 3, "Feil: ACCESS DENIED. Ved endring i COUNTRY").key('q').key(keys::kEnter);
  con.stop_dialog("Feil: ACCESS DENIED. Ved endring i COUNTRY");
  EXPECT_EQ(con.read_text(12, 3, 4), "FORM");
  EXPECT_EQ(script.tones().size(), 1u);

  int ended = 0;
  bool unwound = false;
  con.set_end_procedure([&] { ++ended; });
  script.key(keys::kEsc);
  run_program(con, [&] {
    struct Guard {
      bool& flag;
      ~Guard() { flag = true; }
    } g{unwound};
    Window w(con, 0x1F);
    con.stop_dialog("Feil: DISK FULL. Ved oppretting til LOGBOOK");
    ADD_FAILURE() << "Esc must end the program";
  });
  EXPECT_TRUE(unwound);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(con.read_text(12, 3, 4), "FORM");  // the window closed on the way out
  con.run_end_procedure();
  EXPECT_EQ(ended, 1);  // once only
}

TEST_F(ConsoleTest, LongStopMessageShowsInFullOnTwoLines) {
  std::string msg = "Feil: " + std::string(80, 'E') + ". Ved sletting fra EQUIPMNT";
  script.expect_text(10, 3, "Feil: " + std::string(70, 'E')).expect_text(11, 3, "EEEEEEEEEE. Ved").key(keys::kEnter);
  con.stop_dialog(msg);
}

// A form with one entry field, waiting in edit while an idle procedure works.
class IdleTest : public ConsoleTest {
 protected:
  std::string call = std::string(13, ' ');
  Window w{con, 0x5F};
  Layout form{w, "UPDLOG"};
  void SetUp() override {
    form.pass();
    form.entry(9, 15, call, 13);
    form.show_all();
    form.next_field(2);
  }
};

TEST_F(IdleTest, CalledWhileTheEditWaitsAtItsInterval) {
  std::vector<int32_t> calls;
  con.set_idle([&] { calls.push_back(con.clock()); }, 2);
  script.at(10, 0).wait(500).key(keys::kEnter);
  form.edit();
  ASSERT_EQ(calls.size(), 3u);  // at 0, 2 and 4 seconds of a 5-second wait
  EXPECT_EQ(calls[1] - calls[0], 200);
  EXPECT_EQ(calls[2] - calls[1], 200);

  // A key typed meanwhile does not put the next call off.
  calls.clear();
  con.set_idle([&] { calls.push_back(con.clock()); }, 2);
  script.wait(150).key('A').wait(300).key(keys::kEnter);
  form.next_field(2);
  form.edit();
  ASSERT_EQ(calls.size(), 3u);  // at 0, 2 and 4 seconds
  EXPECT_EQ(calls[1] - calls[0], 200);
  EXPECT_EQ(calls[2] - calls[1], 200);
}

// The wake procedure runs as each wait of the edit begins; its descriptor is watched only while
// the edit waits for a key. Without one the wait comes back every second to call it again.
TEST_F(IdleTest, WakeCalledAsEachWaitBeginsItsDescriptorWatchedMeanwhile) {
  const struct {
    int fd;
    int calls;  // a wait of 5 seconds, then 'A' and Enter
  } cases[] = {{7, 3}, {-1, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fd);
    int calls = 0;
    std::function<int()> before = con.set_wake([&] {
      ++calls;
      return c.fd;
    });
    EXPECT_FALSE(before) << "none set";
    size_t from = script.wakes().size();
    script.wait(500).key('A').key(keys::kEnter);
    form.next_field(2);
    form.edit();
    EXPECT_EQ(calls, c.calls);
    std::vector<int> watched(script.wakes().begin() + static_cast<long>(from), script.wakes().end());
    ASSERT_EQ(watched.size(), 2u * static_cast<size_t>(c.calls));
    for (size_t i = 0; i < watched.size(); ++i) EXPECT_EQ(watched[i], i % 2 == 0 ? c.fd : -1) << i;
    EXPECT_TRUE(con.set_wake(nullptr)) << "the procedure handed back";
  }
}

TEST_F(IdleTest, HotKeyProcedureOpensAScreenFromInsideTheWaitingEdit) {
  // As the hot-key procedure does: removes itself, alerts F7 on the waiting screen, and when the
  // last key is F7 runs a screen of its own over the form, then installs itself again.
  int tables = 0;
  std::function<void()> check = [&] {
    con.remove_idle();
    con.add_completion_key(keys::F(7));
    if (con.last_key() == keys::F(7)) {
      con.remove_completion_key(keys::F(7));
      Window table(con, 4, 12, 20, 58, 0x1F);
      table.write(1, 25, "<TBLCOU1>");
      Layout l(table, "TBLCOU1");
      std::string search(25, ' ');
      l.pass();
      l.entry(2, 20, search, 25);
      l.next_field(2);
      EXPECT_EQ(l.edit(), 2);
      EXPECT_EQ(l.edit(), 1);
      EXPECT_EQ(con.last_key(), keys::kEsc);
      ++tables;
    }
    con.set_idle(check, 0);
  };
  con.set_idle(check, 0);
  form.add_completion_key(keys::kCtrlEnter);
  script.type("AB").key(keys::F(7));
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(form.last_key(), keys::F(7));
  script.expect_text(4, 36, "<TBLCOU1>").key(keys::kEsc).expect_text(4, 36, "         ").type("C").key(keys::kCtrlEnter);
  EXPECT_EQ(form.edit(), 2);
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(call, "ABC          ");  // typing resumes where it stopped
  EXPECT_EQ(form.last_key(), keys::kCtrlEnter);  // the form's own keys survive the hot key
}

TEST_F(ConsoleTest, TypeaheadReplacedDropsWhatMapsToNoKey) {
  script.key('z');
  EXPECT_EQ(con.key_waiting(), 'z');
  std::vector<Keystroke> ks = {{1, 0}, {27, 0}, {0, 59}, {0, 200}, {'a', 30}, {13, 28}};
  con.replace_typeahead(ks);  // empties what was waiting, 'z' included
  EXPECT_EQ(con.key_waiting(), 27);
  EXPECT_EQ(con.wait_key(), 27);  // a lone character 27 is no Esc
  EXPECT_EQ(con.last_key(), 27);
  EXPECT_EQ(con.wait_key(), keys::kF1);
  EXPECT_EQ(con.wait_key(), 'a');
  EXPECT_EQ(con.wait_key(), keys::kEnter);
  EXPECT_EQ(con.key_waiting(), 0);
  std::vector<Keystroke> many(20, Keystroke{'k', 0});
  con.replace_typeahead(many);
  int n = 0;
  while (con.key_waiting() != 0) {
    con.wait_key();
    ++n;
  }
  EXPECT_EQ(n, 15);
}

TEST(KeyCode, KeystrokesToKeyCodes) {
  struct Case {
    Keystroke k;
    int code;
  } cases[] = {
      {{'A', 0}, 'A'},           {{27, 0}, 27},
      {{13, 0}, 0},              {{27, 1}, keys::kEsc},
      {{10, 28}, keys::kCtrlEnter}, {{0, 15}, keys::kShiftTab},
      {{0, 68}, keys::F(10)},    {{0, 84}, keys::F(1) + keys::kShiftF},
      {{0, 104}, keys::F(1) + keys::kAltF}, {{0, 132}, keys::kCtrlPgUp},
      {{0, 30}, keys::alt('A')}, {{0, 50}, keys::alt('M')},
      {{3, 46}, keys::ctrl('C')}, {{0, 1}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(key_code(c.k), c.code) << int(c.k.ch) << "/" << int(c.k.scan);
}

TEST_F(ConsoleTest, ToneDefaultsToTheBeep) {
  con.tone();
  con.tone(1000, 10);
  EXPECT_EQ(script.tones(), (std::vector<Tone>{{150, 16}, {1000, 10}}));
}

TEST_F(ConsoleTest, VirtualClockAdvancesWhileTheProgramPollsAndCrossesMidnight) {
  script.at(23, 59, 58).on(2024, 12, 31);
  int32_t start = con.clock();
  EXPECT_EQ(start, text::time_value(23, 59, 58));
  while (con.key_waiting() == 0 && con.clock() >= start) {}
  EXPECT_EQ(con.clock(), 1);  // 00:00:00.00
  EXPECT_EQ(con.today(), text::day_number({2025, 1, 1}));
}

TEST_F(ConsoleTest, WaitStepLetsTimePassThenTheKeyComes) {
  script.wait(50).key('1');
  int32_t start = con.clock();
  while (con.key_waiting() == 0) {}
  EXPECT_EQ(con.clock() - start, 50);
  EXPECT_EQ(con.wait_key(), '1');
}

TEST_F(ConsoleTest, ScriptRunningOutFailsWithTheScreen) {
  con.write(3, 5, "WAITING HERE");
  try {
    con.wait_key();
    FAIL() << "no failure";
  } catch (const ScriptFailure& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("ran out"), std::string::npos);
    EXPECT_NE(what.find(" 3     WAITING HERE\n"), std::string::npos);
  }
}

TEST_F(ConsoleTest, FailedCheckNamesItself) {
  script.expect_attr(1, 1, 0x4F).key('x');
  EXPECT_THROW(
      {
        try {
          con.wait_key();
        } catch (const ScriptFailure& e) {
          EXPECT_NE(std::string(e.what()).find("attribute 0x4F at 1,1"), std::string::npos);
          throw;
        }
      },
      ScriptFailure);
}

}  // namespace
}  // namespace talvex::console::testing
