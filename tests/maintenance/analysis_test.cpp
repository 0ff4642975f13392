// The log analysis over real files: the counters ANALYZE rebuilds (the edge cases of the
// counting, a count beyond 16 bits, a second run), its window, signals and progress, a write
// failure rolled back, and the statistics table TBLCOU1A: F2 and the keys that open the logbook by
// country (its screen with the totals on entry is in the screen goldens).
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "maintenance/procedures.h"
#include "runtime/console/help.h"
#include "services/messages.h"
#include "tests/logbook/fixture.h"
#include "tests/maintenance/analysis_fixture.h"
#include "tests/support/fault_vfs.h"
#include "tests/support/screen_dump.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

const int32_t kReceived = text::day_number({2024, 5, 20});

class Analysis : public AnalysisTest {};

// Every case starts from two countries whose counters an earlier analysis left, which no
// longer describe the logbook.
TEST_F(Analysis, CountersRebuiltFromTheLogbook) {
  struct Case {
    const char* name;
    std::vector<Contact> contacts;
    std::vector<Counts> want;  // countries 1 and 2
    Totals totals;
  };
  const Case cases[] = {
      {"empty logbook", {}, {{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}, {0, 0, 0, 0}},
      {"three contacts, one confirmed",
       {{.qso_id = 1, .cou_id = 1}, {.qso_id = 2, .cou_id = 1, .rx_qsl = kReceived}, {.qso_id = 3, .cou_id = 1}},
       {{1, 3, 1, 1, 1}, {2, 0, 0, 0, 0}},
       {3, 1, 1, 1}},
      {"confirmed by the received date alone",
       {{.qso_id = 1, .cou_id = 1, .qsl = "No", .rx_qsl = kReceived}, {.qso_id = 2, .cou_id = 2, .tx_qsl = kReceived}},
       {{1, 1, 1, 1, 1}, {2, 1, 1, 0, 0}},
       {2, 1, 2, 1}},
      {"country 0 and a country deleted since count towards none",
       {{.qso_id = 1, .cou_id = 0, .rx_qsl = kReceived}, {.qso_id = 2, .cou_id = 2}, {.qso_id = 3, .cou_id = 7, .rx_qsl = kReceived}},
       {{1, 0, 0, 0, 0}, {2, 1, 1, 0, 0}},
       {1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_station();
    add_counted_country(1, "Norway", {1, 9, 1, 4, 1});
    add_counted_country(2, "Sweden", {2, 9, 1, 4, 1});
    for (const Contact& contact : c.contacts) add_contact(contact);
    ANALYZE(p);
    EXPECT_EQ(counts(), c.want);
    EXPECT_EQ(totals(), c.totals);
  }
}

TEST_F(Analysis, ASecondRunGivesTheSameCounters) {
  add_country(1, "Norway");
  add_contact({.qso_id = 1, .cou_id = 1, .rx_qsl = kReceived});
  add_contact({.qso_id = 2, .cou_id = 1});
  ANALYZE(p);
  std::vector<Counts> first = counts();
  ANALYZE(p);
  EXPECT_EQ(counts(), first);
  EXPECT_EQ(first, (std::vector<Counts>{{1, 2, 1, 1, 1}}));
  EXPECT_EQ(totals(), (Totals{2, 1, 1, 1}));
}

// 40,000 contacts with one country: its worked count needs more than 16 bits.
TEST_F(Analysis, CountsBeyondSixteenBits) {
  add_country(1, "Norway");
  seed_contacts(40000, 1, 3);
  ANALYZE(p);
  EXPECT_EQ(counts(), (std::vector<Counts>{{1, 40000, 1, 13333, 1}}));
  EXPECT_EQ(totals(), (Totals{40000, 13333, 1, 1}));
}

// "R" sounds before the window opens and "K" after it closed; keystrokes typed meanwhile are gone.
TEST_F(Analysis, WindowSignalsAndTypeAhead) {
  add_country(1, "Norway");
  add_contact({.qso_id = 1, .cou_id = 1});
  p.SYS.MASTER_SOUND = 1;
  PUTKBD2(p, "abc");
  ANALYZE(p);
  EXPECT_EQ(con.key_waiting(), 0);
  std::vector<console::Tone> sounded = script.tones();
  script.clear_tones();
  MORSE(p, "R");
  MORSE(p, "K");
  EXPECT_EQ(sounded, script.tones());
  ASSERT_FALSE(script.seen_at_tone.empty());
  EXPECT_FALSE(analysing(script.seen_at_tone.front()));
  EXPECT_FALSE(analysing(script.seen_at_tone.back()));

  // The window: a frame of 3 x 54 in a window of 4 x 55 in 0x4C; each phase's last picture.
  const std::vector<std::string> last_of_phase = {
      "ZEROING QSO COUNT IN COUNTRY DATABASE: 1", "ANALYZING LOGBOOK DATABASE: 1", "ANALYZING COUNTRY DATABASE: 1"};
  std::vector<std::string> seen = progress_texts();
  for (const std::string& want : last_of_phase)
    EXPECT_NE(std::find(seen.begin(), seen.end(), text::centre(want, 50)), seen.end()) << want;
  auto last = std::find_if(script.presented.rbegin(), script.presented.rend(), analysing);
  ASSERT_NE(last, script.presented.rend());
  const console::ScreenImage& s = *last;
  EXPECT_EQ(shown(s, 11, 14, 3), "┌──");
  EXPECT_EQ(shown(s, 13, 67, 1), "┘");
  EXPECT_EQ(s.at(14, 68).attr, 0x4C);
  EXPECT_EQ(s.at(12, 16).attr, 0x4C);
  EXPECT_FALSE(s.cursor_visible);
}

// Each phase shows 0 first and its final count last; with a clock that stands still (the
// scripted one while nothing polls), nothing in between.
TEST_F(Analysis, EachPhaseShowsItsStartAndFinalCount) {
  for (int id = 1; id <= 3; ++id) add_country(id, "Country " + std::to_string(id));
  seed_contacts(1000, 2, 0);
  ANALYZE(p);
  auto phase = [](const char* text, int n) { return text::centre(text + std::to_string(n), 50); };
  EXPECT_EQ(progress_texts(), (std::vector<std::string>{
                                  phase("ZEROING QSO COUNT IN COUNTRY DATABASE: ", 0),
                                  phase("ZEROING QSO COUNT IN COUNTRY DATABASE: ", 3),
                                  phase("ANALYZING LOGBOOK DATABASE: ", 0),
                                  phase("ANALYZING LOGBOOK DATABASE: ", 1000),
                                  phase("ANALYZING COUNTRY DATABASE: ", 0),
                                  phase("ANALYZING COUNTRY DATABASE: ", 3),
                              }));
}

// A clock that moves a tenth of a second every time it is read: the count is refreshed as it
// goes, rising, never for every record, and ends on the final count.
class RunningClock : public RecordingBackend {
 public:
  int32_t clock() override { return ticks_ += 10; }

 private:
  int32_t ticks_ = 100;
};

class AnalysisOnARunningClock : public AnalysisTest {
 protected:
  RunningClock running;
  console::Console con2{running};
  data::Program p2{con2, station.root()};
};

TEST_F(AnalysisOnARunningClock, ProgressIsRefreshedAtABoundedRate) {
  add_country(1, "Norway");
  seed_contacts(20000, 1, 0);
  close_files();
  for (files::RecordFile* f : p2.files_in_opening_order()) f->open();
  ANALYZE(p2);
  std::vector<int> shown_counts;
  for (const console::ScreenImage& s : running.presented) {
    std::string t(text::trim(s.text(12, 16, 50)));
    if (t.rfind("ANALYZING LOGBOOK DATABASE: ", 0) == 0) shown_counts.push_back(std::stoi(t.substr(28)));
  }
  ASSERT_GT(shown_counts.size(), 10u);
  EXPECT_LT(shown_counts.size(), 20000u / 100);
  EXPECT_TRUE(std::is_sorted(shown_counts.begin(), shown_counts.end()));
  EXPECT_EQ(shown_counts.front(), 0);
  EXPECT_EQ(shown_counts.back(), 20000);
}

// The fault VFS comes first: it is the default VFS before any file opens and after all close.
struct FaultFirst {
  files::testing::FaultVfs vfs;
};
class AnalysisFault : public FaultFirst, public AnalysisTest {};

// A rewrite the disk refuses is rolled back and said in the stop dialog: the counters and the
// totals stay as they were.
TEST_F(AnalysisFault, AFailedRewriteLeavesTheCountersAsTheyWere) {
  add_counted_country(1, "Norway", {1, 9, 1, 4, 1});
  add_counted_country(2, "Sweden", {2, 5, 1, 0, 0});
  add_contact({.qso_id = 1, .cou_id = 2, .rx_qsl = kReceived});
  vfs.arm(files::testing::FaultCall::WRITE, 1, SQLITE_FULL, false);
  script.expect_text(10, 3, "Feil: DISK FULL. Ved endring i COUNTRY").key(kEnter);
  ANALYZE(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_TRUE(vfs.fired());
  EXPECT_EQ(counts(), (std::vector<Counts>{{1, 9, 1, 4, 1}, {2, 5, 1, 0, 0}}));
  EXPECT_EQ(totals(), (Totals{14, 4, 2, 1}));
}

// Counters that already hold are not written again: a second analysis of an unchanged logbook
// writes nothing at all.
TEST_F(AnalysisFault, ASecondRunWritesNothing) {
  add_counted_country(1, "Norway", {1, 9, 1, 4, 1});
  add_country(2, "Sweden");
  add_contact({.qso_id = 1, .cou_id = 1});
  ANALYZE(p);
  vfs.reset();
  ANALYZE(p);
  EXPECT_EQ(vfs.calls(files::testing::FaultCall::WRITE), 0);
  EXPECT_EQ(counts(), (std::vector<Counts>{{1, 1, 1, 0, 0}, {2, 0, 0, 0, 0}}));
}

// --- The statistics table.

class Statistics : public AnalysisTest {
 protected:
  void leave_and_run() {
    script.key(kCtrlEsc);
    TBLCOU1A(p);
    EXPECT_TRUE(script.done()) << script.remaining() << console::dump_screen(script.screen());
  }
};

// F2 analyses the logbook and refills the page from its first row with the new counters and
// totals; a contact added afterwards shows only after the next F2.
TEST_F(Statistics, F2AnalysesAndRefillsThePage) {
  add_counted_country(1, "Norway", {1, 7, 1, 7, 1});
  add_country(2, "Sweden");
  add_contact({.qso_id = 1, .cou_id = 2, .rx_qsl = kReceived});
  script.expect_text(10, 59, "      7       7").expect_text(16, 59, "      7       7");
  script.key(F(2)).expect_text(10, 59, "      0       0").expect_text(11, 59, "      1       1");
  script.expect_text(16, 59, "      1       1").expect_text(17, 59, "      1       1");
  script.key(kCtrlEsc);
  TBLCOU1A(p);
  EXPECT_TRUE(script.done()) << script.remaining() << console::dump_screen(script.screen());

  add_contact({.qso_id = 2, .cou_id = 2});
  script.expect_text(11, 59, "      1       1").key(F(2)).expect_text(11, 59, "      2       1");
  leave_and_run();
}

// Enter and Del list the highlighted row's country in TBLLOG4; Ins a new country number, which
// has no contacts, so that table closes at once and the statistics stay.
TEST_F(Statistics, KeysOpenTheLogbookByCountry) {
  add_country(1, "Norway");
  add_country(2, "Sweden");
  add_contact({.qso_id = 5, .callsign = "SM5ABC", .cou_id = 2});
  add_contact({.qso_id = 6, .callsign = "LA1ABC", .cou_id = 1});
  for (int key : {kEnter, kDel}) {
    script.key(kDown).wait(60).key(key).wait(60).expect_text(1, 37, "<TBLLOG4>").expect_text(9, 3, "0000005");
    script.expect_text(9, 33, "SM5ABC").expect_text(10, 3, "       ").key(kCtrlEsc);
    script.expect_text(2, 36, "<TBLCOU1A>").key(kCtrlEsc);
    TBLCOU1A(p);
    EXPECT_TRUE(script.done()) << script.remaining() << console::dump_screen(script.screen());
  }
  script.key(kIns).wait(60).expect_text(2, 36, "<TBLCOU1A>");
  leave_and_run();
  EXPECT_EQ(p.LOG.COU_ID, 3);  // the country TBLLOG4 was opened on
}

// With no country at all, selecting the list opens the logbook on country 1, which has no
// contacts; nothing is shown, so the table is left at once.
TEST_F(Statistics, AnEmptyCountryFileLeavesAtOnce) {
  add_contact({.qso_id = 1, .cou_id = 2});
  TBLCOU1A(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(p.LOG.COU_ID, 1);  // the country TBLLOG4 was opened on
}

TEST(AnalysisHelp, BothScreensHaveATopic) {
  const std::filesystem::path help = std::filesystem::path(TALVEX_SOURCE_DIR) / "TALVEX.HLP";
  for (const char* key : {"TBLCOU1A", "ANALYZE"}) EXPECT_TRUE(console::read_help(help, key).found) << key;
}

}  // namespace
}  // namespace talvex::testing
