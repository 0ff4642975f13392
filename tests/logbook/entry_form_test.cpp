// The QSO entry form UPDLOG as the operator meets it: the presets of a new contact, the country
// and earlier contact a callsign brings, the lookups, the frequency and channel, the QSL rules,
// F2 and F3, and the writes, on real files through the scripted console.
#include <functional>
#include <string>
#include <vector>

#include "logbook/procedures.h"
#include "tests/logbook/fixture.h"
#include "tests/support/screen_dump.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

// Functions, not constants: the calendar's own constants may not be set up before this file's.
int32_t today() { return text::day_number({2024, 6, 1}); }
// Twelve days before today(), so a date stamped by the form can never be mistaken for it.
int32_t earlier() { return text::day_number({2024, 5, 20}); }
// Compared with the screen cell by cell through expect_msg, so the wording and the punctuation
// have to match the form's exactly.
constexpr const char* kNoFrequency = "ERROR: Frequency or Channel must be filled out!";
constexpr const char* kWorkedBefore = "Pause: This callsign has been worked before (last QSO displayed now)!";
constexpr const char* kEndTimeSet = "ERROR: QSO end-time (TO:) is already filled in with a time earlier!";

// A station with its settings, an own callsign, equipment, countries, frequencies and an island,
// at 10:30 on 2024/06/01.
class EntryForm : public LogbookTest {
 protected:
  void SetUp() override {
    LogbookTest::SetUp();
    entry_station("FM");
    p.SYS.DEF_QSL_TEXT = "Tnx QSO";
    add_full_equipment(2, "Mobile", "Hand", "", 12, "Whip");
    add_country(1, "Norway", 7, "Europe", "14");
    add_country(2, "Italy", 26, "Europe", "15");
    add_country(3, "Sardinia", 26, "Europe", "15B");
    add_frequency(27185, 19, "", "Calling");
    add_frequency(27195, 19, "A", "Nineteen A");
    add_frequency(27555, 0, "", "DX window");
    add_iota("EU-011", "Lofoten Islands");
  }

 public:
  using LogbookTest::p;
  using LogbookTest::script;

  // A contact every check of the form lets through: own callsign, frequency and equipment known.
  void stored(Contact c, const std::function<void(data::LogRecord&)>& more = nullptr) {
    if (!c.frequency) c.frequency = 27185;
    if (!c.equ_id) c.equ_id = 1;
    add_contact(c);
    ASSERT_TRUE(read_contact(c.qso_id));
    p.LOG.MYCALL = "LA9XYZ";
    if (more) more(p.LOG);
    p.LOG.put();
    ASSERT_EQ(p.LOG.error_code(), 0);
  }
  // As a logbook table prepares an add: it has read the contacts, then clears the buffer.
  void add(int qso_id) {
    p.LOG.set_position(p.LOG.QSOID_KY);
    p.LOG.previous();
    p.LOG.clear();
    p.LOG.QSO_ID = qso_id;
    p.ACTION = data::ADD;
  }
  void open(int qso_id, int16_t action) {
    ASSERT_TRUE(read_contact(qso_id));
    p.ACTION = action;
  }
  void expect_message_line(std::string_view m) { script.expect_text(4, 26, text::centre(m, 30)); }
  void expect_msg(std::string_view m) { script.expect_text(24, 3, text::centre(m, 76)); }
  void run() {
    UPDLOG(p);
    EXPECT_TRUE(script.done()) << script.remaining();
  }
};

// Callsign fields are 13 cells wide and keep their padding, so a value to compare with them needs
// it too.
std::string fit13(const char* s) { return text::fit(s, 13); }

// What a new contact opened at 10:30 keeps of its presets.
void expect_presets_kept(const data::LogRecord& r) {
  // The end time equals the start time until F2 or the operator sets it.
  EXPECT_EQ(r.DATE, today());
  EXPECT_EQ(r.START_TIME, text::time_value(10, 30));
  EXPECT_EQ(r.END_TIME, r.START_TIME);
  EXPECT_EQ(r.QSL, "Yes");
  EXPECT_EQ(r.EQU_ID, 1);
}

// ---- A form run to its end: prepared, keys, written or not, then what the file or buffer holds.

struct Scenario {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::function<void(EntryForm&)> prepare;
  std::function<void(EntryForm&, console::ScriptBackend&)> keys;
  // Whether the form is expected to report data::DONE. Otherwise the action must come back as it
  // was requested.
  bool written;
  // Runs after the form has closed. A written case reads the contact again to see what the file
  // holds, while an abandoned one can look at the form's buffer, still in p.LOG.
  std::function<void(EntryForm&, data::Program&)> then = nullptr;
};

// Up to Mode with callsign and frequency given: a new contact that can be written.
void new_contact_to_mode(EntryForm& t, console::ScriptBackend& s) {
  // Enter on the callsign moves on to the operator's name, and nine tabs from there reach the
  // frequency. A known frequency then takes the cursor straight to Mode, past the channel, so
  // callers count their tabs from Mode.
  s.type("LA1ABC").key(kEnter);
  t.tabs(9);
  s.type("27.185").key(kEnter);
}

const Scenario kScenarios[] = {
    {"AddRealTime", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       new_contact_to_mode(t, s);
       s.expect_text(15, 73, "  19").expect_text(15, 43, text::fit("Calling", 25));
       s.type("U").key(kCtrlEnter);  // on Mode, skipping the channel
     },
     true,
     [](auto& t, auto& p) {
       ASSERT_TRUE(t.read_contact(1));
       expect_presets_kept(p.LOG);
       EXPECT_EQ(p.LOG.CALLSIGN, fit13("LA1ABC"));
       EXPECT_EQ(p.LOG.FREQUENCY, 27185);
       EXPECT_EQ(p.LOG.MODE, "USB");
       EXPECT_EQ(p.LOG.TX_QSL, today());
       EXPECT_EQ(text::clip(p.LOG.QSL_TEXT), "Tnx QSO");
       EXPECT_EQ(p.LOG.MYCALL, fit13("LA9XYZ"));
       EXPECT_EQ(p.MEM.LAST_MYCALL, fit13("LA9XYZ"));
       EXPECT_EQ(p.LOG.QSB + p.LOG.QRM + p.LOG.QRN, "No No No ");
       EXPECT_TRUE(text::trim(p.LOG.MEMO).empty());
     }},
    {"CallsignsTypedInCapitalsAndTheFrequencyInKilohertz", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       s.type("la1abc").key(kEnter).expect_text(9, 15, fit13("LA1ABC"));
       t.tabs(8);
       s.type("la9xyz").key(kEnter).expect_text(15, 15, fit13("LA9XYZ"));
       s.type("27185").key(kEnter).expect_text(15, 36, "27.185").expect_text(15, 73, "  19");
       s.key(kCtrlEnter);
     },
     true,
     [](auto& t, auto& p) {
       ASSERT_TRUE(t.read_contact(1));
       EXPECT_EQ(p.LOG.CALLSIGN, fit13("LA1ABC"));
       EXPECT_EQ(p.LOG.MYCALL, fit13("LA9XYZ"));
       EXPECT_EQ(p.LOG.FREQUENCY, 27185);
     }},
    {"FrequencyWithADecimalComma", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       s.type("LA1ABC").key(kEnter);
       t.tabs(9);
       s.type("27,185").key(kEnter).expect_text(15, 36, "27.185").key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.FREQUENCY, 27185); }},
    {"FrequencyRefusedSaysWhatItTakes", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       s.type("LA1ABC").key(kEnter);
       t.tabs(9);
       s.type("2.5555").key(kEnter);
       t.expect_message_line("FREQUENCY AS 27.555 OR 27555!");
       s.expect_text(15, 36, "2.5555").key(kCtrlEsc);  // still in the field, as typed
     },
     false},
    // Frequency and channel.
    {"ChannelGivesFrequency", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       s.type("LA1ABC").key(kEnter);
       t.tabs(10);
       s.type("19").key(kEnter).expect_text(15, 36, "27.185").key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.FREQUENCY, 27185); }},
    {"ChannelWithSuffix", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       s.type("LA1ABC").key(kEnter);
       t.tabs(10);
       s.type("19").key(kTab).type("A").key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.FREQUENCY, 27195); }},
    // The blanked suffix means channel 19 itself, not the frequency of 19A read before.
    {"SuffixBlankedTakesThePlainChannel", [](auto& t) { t.stored({.qso_id = 1, .frequency = 27195}); t.open(1, data::CHANGE); },
     [](auto& t, auto& s) {
       t.tabs(16);
       s.expect_text(15, 77, "A").key(kDel).key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.FREQUENCY, 27185); }},
    // Ctrl-Enter in the callsign still completes it (country), and the pass stops at the channel.
    {"NoFrequencyStopsThePassAtTheChannel", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       s.type("26AB1").key(kCtrlEnter);
       t.expect_msg(kNoFrequency);
       s.key(kEsc).expect_cursor(15, 73).key(kCtrlEsc);
     },
     false, [](auto&, auto& p) { EXPECT_EQ(p.LOG.COU_ID, 2); }},
    // A frequency cleared to 0 goes on to the channel instead of skipping to Mode, so that the
    // contact cannot be written without a frequency.
    {"FrequencyClearedIsCheckedAtTheChannel", [](auto& t) { t.stored({.qso_id = 1, .frequency = 27555}); t.open(1, data::CHANGE); },
     [](auto& t, auto& s) {
       t.tabs(14);
       s.type("0").key(kEnter).expect_cursor(15, 73).key(kCtrlEnter);
       t.expect_msg(kNoFrequency);
       s.key(kEsc).expect_cursor(15, 73).key(kCtrlEsc);
     },
     false, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.FREQUENCY, 27555); }},
    // Values the reference files hold need no lookup (editing starts on the QSO number, field 2).
    {"CountryByNameFound", [](auto& t) { t.stored({.qso_id = 1, .cou_id = 1}); t.open(1, data::CHANGE); },
     [](auto& t, auto& s) {
       t.tabs(10);
       s.type("Italy").key(kEnter).expect_text(12, 68, text::fit("15", 10)).key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.COU_ID, 2); }},
    // A blanked name takes the country off, rather than keeping the old one unseen.
    {"CountryNameBlanked", [](auto& t) { t.stored({.qso_id = 1, .cou_id = 1}); t.open(1, data::CHANGE); },
     [](auto& t, auto& s) {
       t.tabs(10);
       s.type(" ").key(kEnter).expect_text(12, 68, text::fit("", 10)).key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.COU_ID, 0); }},
    {"CountryByDivisionFound", [](auto& t) { t.stored({.qso_id = 1, .cou_id = 2}); t.open(1, data::CHANGE); },
     [](auto& t, auto& s) {
       t.tabs(11);
       s.type("7").key(kEnter).expect_text(12, 15, text::fit("Norway", 25)).key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.COU_ID, 1); }},
    // QSL wanted or not, when adding.
    {"QslNoWritesAtOnce", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       new_contact_to_mode(t, s);
       t.tabs(8);
       s.type("N").key(kEnter);
     },
     true,
     [](auto& t, auto& p) {
       ASSERT_TRUE(t.read_contact(1));
       EXPECT_EQ(p.LOG.QSL, "No ");
       EXPECT_EQ(p.LOG.TX_QSL + p.LOG.RX_QSL, 0);
       EXPECT_TRUE(text::trim(p.LOG.QSL_TEXT).empty());
     }},
    {"QslYesStampsToday", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       new_contact_to_mode(t, s);
       t.tabs(8);
       s.key(kEnter).expect_text(19, 36, "2024/06/01").expect_cursor(19, 36).key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.TX_QSL, today()); }},
    // Passing Ack-QSL again does not type over a sent date the operator gave.
    {"QslTypedDateKept", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       new_contact_to_mode(t, s);
       t.tabs(8);
       s.key(kEnter).type("2024/05/20").key(kShiftTab).key(kEnter).key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(p.LOG.TX_QSL, earlier()); }},
    {"QslNoInAChangeClearsNothing",
     [](auto& t) { t.stored({.qso_id = 1, .tx_qsl = earlier()}); t.open(1, data::CHANGE); },
     [](auto& t, auto& s) {
       t.tabs(25);
       s.type("N").key(kEnter).expect_cursor(19, 36).key(kCtrlEnter);
     },
     true,
     [](auto& t, auto& p) {
       ASSERT_TRUE(t.read_contact(1));
       EXPECT_EQ(p.LOG.QSL, "No ");
       EXPECT_EQ(p.LOG.TX_QSL, earlier());
     }},
    // Change and delete.
    {"ChangeWritten", [](auto& t) { t.stored({.qso_id = 1, .operator_name = "Hans"}); t.open(1, data::CHANGE); },
     [](auto& t, auto& s) {
       t.expect_message_line("RECORD WILL BE CHANGED!");
       t.tabs(5);
       s.type("Per").key(kCtrlEnter);
     },
     true, [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(text::clip(p.LOG.OPERATOR), "Per"); }},
    // Shift-F3 shows the other ADIF fields read only: each on its line, a value's lines under it,
    // the exported values the import kept beside an original ("~MODE") left out; the window
    // scrolls and closes on Esc, and the contact stays as it was.
    {"ShiftF3ShowsTheOtherAdifFieldsReadOnly",
     [](auto& t) {
       t.stored({.qso_id = 1}, [](data::LogRecord& r) {
         r.ADIF_FIELDS = "<GRIDSQUARE:6>JN11cj<~MODE:0><MODE:3>FT8<ADDRESS:23>Hans Meier\r\nHauptstr. 5"
                         "<COMMENT_INTL:11>Señal €5<A:1>1<B:1>2<C:1>3<D:1>4<E:1>5";
       });
       t.open(1, data::CHANGE);
     },
     [](auto&, auto& s) {
       auto line = [](const char* text) { return text::fit(text, 72); };
       s.key(F(3) + kShiftF)
           .expect_text(12, 5, " Other ADIF fields (read only) ")
           .expect_text(13, 5, line("GRIDSQUARE          JN11cj"))
           .expect_text(14, 5, line("MODE                FT8"))
           .expect_text(15, 5, line("ADDRESS             Hans Meier"))
           .expect_text(16, 5, line("                    Hauptstr. 5"))
           .expect_text(17, 5, line("COMMENT_INTL        Señal €5"))
           .expect_text(21, 5, line("D                   4"))
           .expect_text(21, 77, "↓");
       s.key(kDown).expect_text(13, 5, line("MODE                FT8")).expect_text(21, 5, line("E                   5"));
       s.type("x").key(kEsc).expect_text(12, 4, "Country..:").key(kCtrlEsc);
     },
     false,
     [](auto& t, auto& p) {
       EXPECT_FALSE(t.script.tones().empty()) << "a key the window has no use for beeps";
       ASSERT_TRUE(t.read_contact(1));
       EXPECT_TRUE(std::string(text::clip(p.LOG.ADIF_FIELDS)).starts_with("<GRIDSQUARE:6>JN11cj<~MODE:0>"));
     }},
    {"ChangedCallsignRederivesTheCountryOnly",
     [](auto& t) {
       t.stored({.qso_id = 1, .callsign = "LA1ABC", .operator_name = "Hans", .cou_id = 1});
       t.stored({.qso_id = 2, .callsign = "26XY", .operator_name = "Mario", .cou_id = 2});
       t.open(1, data::CHANGE);
     },
     [](auto& t, auto& s) {
       t.tabs(4);
       s.type("26XY").key(kEnter).expect_text(9, 53, text::fit("Hans", 25)).key(kCtrlEnter);
     },
     true,
     [](auto& t, auto& p) {
       ASSERT_TRUE(t.read_contact(1));
       EXPECT_EQ(p.LOG.CALLSIGN, fit13("26XY"));
       EXPECT_EQ(p.LOG.COU_ID, 2);
       EXPECT_EQ(text::clip(p.LOG.OPERATOR), "Hans");
     }},
    {"DeleteOnEnter", [](auto& t) { t.stored({.qso_id = 1}); t.open(1, data::DELETE); },
     [](auto& t, auto& s) {
       t.expect_message_line("PRESS ENTER TO DELETE!");
       s.key(kEnter);
     },
     true, [](auto&, auto& p) { EXPECT_EQ(p.LOG.count(), 0); }},
    // The table has read the contacts before an add: the one it read counts as a duplicate too.
    {"DuplicateNumberRefused",
     [](auto& t) {
       t.stored({.qso_id = 1});
       t.p.SYS.CREATE_MODE = "BackLog";
       t.add(2);
     },
     [](auto& t, auto& s) {
       s.type("1").key(kEnter);
       t.expect_message_line("CREATES DUPLICATE ENTRY!");
       s.expect_cursor(7, 15).key(kCtrlEsc);
     },
     false},
    {"NumberZeroRefused",
     [](auto& t) {
       t.p.SYS.CREATE_MODE = "BackLog";
       t.add(1);
     },
     [](auto&, auto& s) { s.type("0").key(kEnter).expect_cursor(7, 15).key(kCtrlEsc); }, false},
    // The memo reaches the file only with the form.
    {"MemoWrittenWithTheForm", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       s.key(F(3)).type("Nice signal").key(kCtrlEnter).expect_text(19, 77, "√");
       new_contact_to_mode(t, s);
       s.key(kCtrlEnter);
     },
     true,
     [](auto& t, auto& p) {
       ASSERT_TRUE(t.read_contact(1));
       EXPECT_EQ(text::clip(p.LOG.MEMO), "Nice signal");
     }},
    {"MemoOfAnAbandonedAddNotWritten", [](auto& t) { t.add(1); },
     [](auto&, auto& s) { s.key(F(3)).type("Nice signal").key(kCtrlEnter).key(kCtrlEsc); }, false,
     [](auto&, auto& p) { EXPECT_EQ(p.LOG.count(), 0); }},
    {"MemoOfAnAbandonedChangeNotWritten",
     [](auto& t) { t.stored({.qso_id = 1, .memo = "Old"}); t.open(1, data::CHANGE); },
     [](auto& t, auto& s) {
       t.tabs(15);
       s.key(F(3)).type("New").key(kCtrlEnter).key(kCtrlEsc);
     },
     false,
     [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_EQ(text::clip(p.LOG.MEMO), "Old"); }},
    {"MemoClearedLosesItsMark", [](auto& t) { t.stored({.qso_id = 1, .memo = "X"}); t.open(1, data::CHANGE); },
     [](auto&, auto& s) {
       s.expect_text(19, 77, "√").key(F(3)).key(kDel).key(kCtrlEnter).expect_text(19, 77, " ").key(kCtrlEnter);
     },
     true,
     [](auto& t, auto& p) { ASSERT_TRUE(t.read_contact(1)); EXPECT_TRUE(text::trim(p.LOG.MEMO).empty()); }},
};

class EntryScenario : public EntryForm, public ::testing::WithParamInterface<Scenario> {};

TEST_P(EntryScenario, Runs) {
  const Scenario& c = GetParam();
  c.prepare(*this);
  // Taken after prepare, which sets the action, and before the form can change it.
  int16_t request = p.ACTION;
  // Only queues the keys. They are played when run() enters the form.
  c.keys(*this, script);
  run();
  EXPECT_EQ(p.ACTION, c.written ? int16_t{data::DONE} : request);
  if (c.then) c.then(*this, p);
}

// The case's name stands in for its index in the test's name, so a failure names the scenario.
INSTANTIATE_TEST_SUITE_P(Logbook, EntryScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Each lookup, left and then chosen, from a stored contact (editing starts on field 2).

struct LookupCase {
  const char* name;
  Contact contact;
  int tabs;  // from field 2 to the field
  // Has to be absent from the reference files, because a known value is accepted without opening
  // the table.
  const char* typed;  // a value the file does not hold
  const char* table;
  // A table opens on its current record: Home or End picks the row chosen with Enter.
  std::vector<int> choose;
  int row, col;  // of the field
  int shown_row, shown_col;
  const char* shown;  // after the choice
  std::function<void(data::Program&)> chosen;  // the contact as written
};

// The row chosen depends on the order of the table: by name Home lands on Italy, by division on
// Norway with 7, and among the channels End lands on 19A. The island and own callsign tables hold
// one record, so Enter is enough. Adding references in SetUp can shift these choices.
const LookupCase kLookups[] = {
    {"CountryByName", {.qso_id = 1, .cou_id = 1}, 10, "Xx", "TBLCOU1", {kHome, kEnter}, 12, 15, 12, 68, "15",
     [](auto& p) { EXPECT_EQ(p.LOG.COU_ID, 2); }},
    {"CountryByDivision", {.qso_id = 1, .cou_id = 2}, 11, "99", "TBLCOU2", {kHome, kEnter}, 12, 53, 12, 15, "Norway",
     [](auto& p) { EXPECT_EQ(p.LOG.COU_ID, 1); }},
    {"Iota", {.qso_id = 1}, 12, "XX-999", "TBLIOT2", {kEnter}, 13, 32, 13, 39, "Lofoten Islands",
     [](auto& p) { EXPECT_EQ(p.LOG.IOT_ID, "EU-011"); }},
    {"Mycall", {.qso_id = 1}, 13, "LA0ZZZ", "TBLMYC", {kEnter}, 15, 15, 15, 15, "LA9XYZ",
     [](auto& p) {
       EXPECT_EQ(p.LOG.MYCALL, fit13("LA9XYZ"));
       EXPECT_EQ(p.MEM.LAST_MYCALL, fit13("LA9XYZ"));
     }},
    {"Channel", {.qso_id = 1}, 15, "33", "TBLFRQ2", {kEnd, kEnter}, 15, 73, 15, 77, "A",
     [](auto& p) { EXPECT_EQ(p.LOG.FREQUENCY, 27195); }},
    {"Equipment", {.qso_id = 1, .equ_id = 2}, 24, "05", "TBLEQU", {kHome, kEnter}, 18, 15, 18, 19, "Base",
     [](auto& p) { EXPECT_EQ(p.LOG.EQU_ID, 1); }},
};

class EntryLookup : public EntryForm, public ::testing::WithParamInterface<LookupCase> {};

// Runs the form twice on one stored contact: first the table is left without a choice, then a row
// is taken. The first run writes nothing, so the second starts from the same contact.
TEST_P(EntryLookup, LeftKeepsTheFieldChosenTakesTheRecord) {
  const LookupCase& c = GetParam();
  stored(c.contact);
  auto to_table = [&] {
    // Reads the contact again for each run, because an abandoned form leaves its buffer changed.
    open(1, data::CHANGE);
    tabs(c.tabs);
    script.type(c.typed).key(kEnter);
    expect_window(c.table);
  };
  to_table();
  // The first Ctrl-Esc closes the table and returns to the field, the second abandons the form.
  script.key(kCtrlEsc).expect_cursor(c.row, c.col).key(kCtrlEsc);
  run();
  EXPECT_EQ(p.ACTION, data::CHANGE);

  to_table();
  for (int key : c.choose) script.key(key);
  // The table waits a moment for more typing after a key: the form's checks come after the next.
  script.key(kHome).expect_text(c.shown_row, c.shown_col, c.shown).key(kCtrlEnter);
  run();
  EXPECT_EQ(p.ACTION, data::DONE);
  ASSERT_TRUE(read_contact(1));
  c.chosen(p);
}

INSTANTIATE_TEST_SUITE_P(Logbook, EntryLookup, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The presets of a new contact.

struct PresetCase {
  const char* name;
  const char* create_mode;
  int utc_local;
  int hours, minutes, seconds;
  const char* last_mycall;
  int default_equipment;
  const char* start;  // shown in both times
  const char* date;   // the UTC date of the start
  int cursor_row, cursor_col;
  const char* mycall;
  const char* equipment;  // the summary
};

// The summary is three texts, the power in Watts and the antenna, as they stand in the equipment
// record.
constexpr const char* kBase = "Base, Desk, None 4 Watts, Vertical";  // equipment 1

const PresetCase kPresets[] = {
    {"RealTimeOnTheCallsign", "RealTime", 0, 10, 30, 0, "", 1, "10:30", "2024/06/01", 9, 15, "LA9XYZ", kBase},
    {"BackLogOnTheQsoNumber", "BackLog", 0, 10, 30, 0, "", 1, "10:30", "2024/06/01", 7, 15, "LA9XYZ", kBase},
    {"AnyOtherModeIsBackLog", "realtime", 0, 10, 30, 0, "", 1, "10:30", "2024/06/01", 7, 15, "LA9XYZ", kBase},
    {"UtcBackOverMidnightTheDayBefore", "RealTime", -1, 0, 30, 0, "", 1, "23:30", "2024/05/31", 9, 15, "LA9XYZ", kBase},
    {"UtcBackInTheLastSecondOfTheHour", "RealTime", -1, 0, 59, 59, "", 1, "23:59", "2024/05/31", 9, 15, "LA9XYZ", kBase},
    {"UtcOnOverMidnight", "RealTime", 2, 23, 0, 0, "", 1, "01:00", "2024/06/02", 9, 15, "LA9XYZ", kBase},
    {"LastMycallFirst", "RealTime", 0, 10, 30, 0, "LA9XYZ/M", 1, "10:30", "2024/06/01", 9, 15, "LA9XYZ/M", kBase},
    {"OtherDefaultEquipment", "RealTime", 0, 10, 30, 0, "", 2, "10:30", "2024/06/01", 9, 15, "LA9XYZ",
     "Mobile, Hand,  12 Watts, Whip"},
    {"DefaultEquipmentMissing", "RealTime", 0, 10, 30, 0, "", 9, "10:30", "2024/06/01", 9, 15, "LA9XYZ", ", ,  0 Watts, "},
};

class EntryPresets : public EntryForm, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(EntryPresets, NewContact) {
  const PresetCase& c = GetParam();
  p.SYS.CREATE_MODE = c.create_mode;
  p.SYS.UTC_LOCAL = static_cast<int16_t>(c.utc_local);
  p.SYS.DEF_EQUIPMENT = static_cast<uint8_t>(c.default_equipment);
  p.MEM.LAST_MYCALL = c.last_mycall;
  script.at(c.hours, c.minutes, c.seconds);
  add(1);
  expect_message_line("RECORD WILL BE ADDED!");
  script.expect_text(7, 36, c.date).expect_text(7, 56, c.start).expect_text(7, 69, c.start);
  script.expect_text(15, 15, fit13(c.mycall)).expect_text(18, 19, text::fit(c.equipment, 59));
  script.expect_text(20, 15, text::fit("Tnx QSO", 63)).expect_cursor(c.cursor_row, c.cursor_col);
  script.key(kCtrlEsc);
  run();
  EXPECT_EQ(text::format_date(p.LOG.DATE), c.date);
  EXPECT_EQ(p.LOG.END_TIME, p.LOG.START_TIME);
  EXPECT_EQ(p.LOG.MODE, "FM ");
  EXPECT_EQ(p.LOG.QSL, "Yes");
  EXPECT_EQ(p.LOG.EQU_ID, c.default_equipment == 9 ? 0 : c.default_equipment);
}

INSTANTIATE_TEST_SUITE_P(Logbook, EntryPresets, ::testing::ValuesIn(kPresets),
                         [](const auto& info) { return std::string(info.param.name); });

// A callsign logged in the same minute already: the form asks before it writes the contact
// again; Esc leaves it unwritten in the form, Enter writes it. Another minute asks nothing.
TEST_F(EntryForm, TheSameCallsignInTheSameMinuteAsksBeforeTheWrite) {
  const char* kAsked = "LA1ABC worked this minute, QSO 1. Save again? Enter=Yes Esc=No";
  struct Case {
    const char* name;
    int32_t stored_at;
    std::vector<int> answer;  // none: no question
    bool written;
  } cases[] = {
      {"SameMinuteSavedAgain", text::time_value(10, 30, 20), {kEnter}, true},
      {"SameMinuteDeclined", text::time_value(10, 30, 20), {kEsc}, false},
      {"AnotherMinute", text::time_value(10, 29, 59), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stored({.qso_id = 1, .callsign = "LA1ABC", .date = today(), .start_time = c.stored_at});
    add(2);
    script.type("LA1ABC").key(kEnter);
    expect_msg(kWorkedBefore);
    script.key(kEnter);
    tabs(9);
    script.type("27.185").key(kCtrlEnter);
    if (!c.answer.empty()) {
      expect_msg(kAsked);
      script.key(c.answer.front());
    }
    if (!c.written) script.expect_cursor(7, 15).key(kCtrlEsc);
    run();
    EXPECT_EQ(read_contact(2), c.written);
    for (int id : {1, 2})
      if (read_contact(id)) p.LOG.remove();
  }
}

// QSO number 0 is refused with the beep and the reason on the message line.
TEST_F(EntryForm, QsoNumberZeroSaysWhy) {
  p.SYS.CREATE_MODE = "BackLog";
  add(1);
  script.type("0").key(kEnter);
  expect_message_line("QSO ID MUST BE 1 TO 9999999!");
  script.expect_cursor(7, 15).key(kCtrlEsc);
  run();
  EXPECT_EQ(script.tones().size(), 1u);
}

// ---- The country a new contact's callsign gives.

struct CountryCase {
  const char* callsign;
  int cou_id;
  const char* country;
};

class CallsignCountry : public EntryForm, public ::testing::WithParamInterface<CountryCase> {};

TEST_P(CallsignCountry, FromTheLeadingNumber) {
  const CountryCase& c = GetParam();
  add(1);
  // No earlier contact is stored, so Enter on the callsign brings the country without a pause.
  script.type(c.callsign).key(kEnter).expect_text(12, 15, text::fit(c.country, 25)).key(kCtrlEsc);
  run();
  EXPECT_EQ(p.LOG.COU_ID, c.cou_id);
}

// The digits before the first letter name the division: 26AB100 gives 26 and 7X gives 7. AB100 has
// none in front, 2600 has no letter after them, and neither 00 nor 99 is a division in the file.
// The callsigns double as test names, so each may appear once.
INSTANTIATE_TEST_SUITE_P(Logbook, CallsignCountry,
                         ::testing::Values(CountryCase{"26AB100", 2, "Italy"},  // the first of division 26
                                           CountryCase{"AB100", 0, ""}, CountryCase{"2600", 0, ""},
                                           CountryCase{"00AB1", 0, ""}, CountryCase{"7X", 1, "Norway"},
                                           CountryCase{"99XX", 0, ""}),
                         [](const auto& info) { return std::string(info.param.callsign); });

// ---- The earlier contact a callsign recalls.

class EarlierContactForm : public EntryForm {
 protected:
  void SetUp() override {
    EntryForm::SetUp();
    stored({.qso_id = 1, .callsign = "LA1ABC", .operator_name = "Old Name"});
    stored({.qso_id = 2, .callsign = "DL1AAA", .operator_name = "Other"});
    stored({.qso_id = 3, .callsign = "LA1ABC", .operator_name = "Per Hansen", .cou_id = 1, .qsl = "No",
            .memo = "old memo", .frequency = 27195, .mode = "AM", .iot_id = "EU-011", .equ_id = 2},
           [](data::LogRecord& r) {
             r.ADDRESS = "Storgata 1";
             r.PROVINCE = "Oslo";
             r.POSTAL_CODE = "0150";
             r.POSTAL_NAME = "Oslo";
             r.CONDS = "Good";
           });
    add(4);
  }
};

// The later of the two earlier contacts is shown under the pause; the new contact then takes its
// name, address, country and IOTA reference and keeps everything of its own.
TEST_F(EarlierContactForm, TheLaterOneRecalled) {
  script.type("LA1ABC").key(kEnter);
  expect_msg(kWorkedBefore);
  // During the pause the form shows contact 3 itself, its number and memo mark included.
  script.expect_text(7, 15, "0000003").expect_text(9, 53, text::fit("Per Hansen", 25)).expect_text(19, 77, "√");
  script.key(kEnter);  // ends the pause
  script.expect_text(7, 15, "0000004").expect_text(9, 53, text::fit("Per Hansen", 25));
  script.expect_text(12, 15, text::fit("Norway", 25)).expect_text(13, 39, "Lofoten Islands");
  // Back on the new contact, the mark and the frequency of the earlier one are gone again, and the
  // cursor has moved on to the operator's name.
  script.expect_text(19, 77, " ").expect_text(15, 36, " 0.000").expect_cursor(9, 53);
  script.key(kCtrlEsc);
  run();
  EXPECT_EQ(p.LOG.QSO_ID, 4);
  expect_presets_kept(p.LOG);
  EXPECT_EQ(p.LOG.FREQUENCY, 0);
  EXPECT_EQ(p.LOG.MODE, "FM ");
  // The conditions and the memo belong to the earlier contact alone and are not carried over.
  EXPECT_TRUE(text::trim(p.LOG.CONDS).empty());
  EXPECT_EQ(text::clip(p.LOG.OPERATOR), "Per Hansen");
  EXPECT_EQ(text::clip(p.LOG.ADDRESS), "Storgata 1");
  EXPECT_EQ(text::clip(p.LOG.PROVINCE), "Oslo");
  EXPECT_EQ(text::clip(p.LOG.POSTAL_CODE), "0150");
  EXPECT_EQ(text::clip(p.LOG.POSTAL_NAME), "Oslo");
  EXPECT_EQ(p.LOG.COU_ID, 1);
  EXPECT_EQ(p.LOG.IOT_ID, "EU-011");
  EXPECT_TRUE(text::trim(p.LOG.MEMO).empty());
}

TEST_F(EarlierContactForm, NoneWorkedBefore) {
  // A pause would take the Ctrl-Esc, and the script would run out.
  script.type("LA2NEW").key(kEnter).expect_text(9, 53, text::fit("", 25)).expect_cursor(9, 53).key(kCtrlEsc);
  run();
  EXPECT_TRUE(text::trim(p.LOG.OPERATOR).empty());
}

// The callsign corrected after the name and address: a recall replaces only what a recall put
// there (or what is blank); what the operator typed stays, whether the corrected callsign was
// worked before or not.
struct CorrectionCase {
  const char* name;
  std::function<void(EntryForm&, console::ScriptBackend&)> keys;  // from the callsign field to its correction
  const char* corrected;
  bool worked_before;
  const char* operator_name;
  const char* address;
};

void typed_name_and_address(EntryForm&, console::ScriptBackend& s) {
  s.type("LA2NEW").key(kEnter).type("Kari").key(kEnter).type("Lia 5").keys({kEsc, kEsc});
}
void recalled(EntryForm& t, console::ScriptBackend& s) {
  s.type("LA1ABC").key(kEnter);
  t.expect_msg(kWorkedBefore);
  s.key(kEnter);
}

const CorrectionCase kCorrections[] = {
    {"TypedThenANewCallsign", typed_name_and_address, "LA3NEW", false, "Kari", "Lia 5"},
    {"TypedThenOneWorkedBefore", [](auto&, auto& s) { s.type("LA2NEW").key(kEnter).type("Kari").keys({kEnter, kEsc, kEsc}); },
     "LA1ABC", true, "Kari", "Storgata 1"},
    {"RecalledThenANewCallsign", [](auto& t, auto& s) { recalled(t, s), s.key(kEsc); }, "LA3NEW", false, "", ""},
    {"RecalledEditedThenANewCallsign",
     [](auto& t, auto& s) { recalled(t, s), s.type("Kari").keys({kEnter, kEsc, kEsc}); }, "LA3NEW", false, "Kari",
     ""},
};

class CallsignCorrected : public EarlierContactForm, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(CallsignCorrected, KeepsWhatWasTyped) {
  const CorrectionCase& c = GetParam();
  c.keys(*this, script);
  script.expect_cursor(9, 15).type(c.corrected).key(kEnter);
  if (c.worked_before) {
    expect_msg(kWorkedBefore);
    script.key(kEnter);
  }
  script.expect_text(9, 53, text::fit(c.operator_name, 25)).expect_text(10, 15, text::fit(c.address, 25));
  script.key(kCtrlEsc);
  run();
  EXPECT_EQ(text::clip(p.LOG.CALLSIGN), c.corrected);
  EXPECT_EQ(text::clip(p.LOG.OPERATOR), c.operator_name);
  EXPECT_EQ(text::clip(p.LOG.ADDRESS), c.address);
}

INSTANTIATE_TEST_SUITE_P(Logbook, CallsignCorrected, ::testing::ValuesIn(kCorrections),
                         [](const auto& info) { return std::string(info.param.name); });

// What was typed through F3 before the callsign is the new contact's memo and stays.
TEST_F(EarlierContactForm, MemoTypedBeforeTheCallsignKept) {
  // The memo is typed while the callsign is still empty, so recalling contact 3, which has the
  // memo "old memo", must not replace it.
  script.key(F(3)).type("Fresh note").key(kCtrlEnter);
  script.type("LA1ABC").key(kEnter);
  expect_msg(kWorkedBefore);
  script.key(kEnter).expect_text(19, 77, "√").key(kCtrlEsc);
  run();
  EXPECT_EQ(text::clip(p.LOG.MEMO), "Fresh note");
}

// ---- F2: the end time.

struct EndTimeCase {
  const char* name;
  std::function<void(EntryForm&)> prepare;
  std::function<void(EntryForm&, console::ScriptBackend&)> keys;
  // Checked in the buffer, since these cases end by abandoning the form.
  int32_t end_time;
};

const EndTimeCase kEndTimes[] = {
    {"NewContactStampedOnceOnly", [](auto& t) { t.add(1); },
     [](auto& t, auto& s) {
       // The wait moves the clock one minute, from 10:30 to 10:31. The first F2 is allowed because
       // the preset end equals the start and counts as not yet set. The second finds 10:31 there
       // and is refused.
       s.wait(6000).key(F(2)).expect_text(7, 69, "10:31").key(F(2));
       t.expect_msg(kEndTimeSet);
       s.key(kEsc).expect_text(7, 69, "10:31");
     },
     text::time_value(10, 31)},
    {"UtcOnOverMidnight",
     [](auto& t) {
       // 23:00 plus two hours is 01:00, and a minute later F2 stamps 01:01. The end time has to be
       // shifted just as the start was.
       t.p.SYS.UTC_LOCAL = 2;
       t.script.at(23, 0);
       t.add(1);
     },
     [](auto&, auto& s) { s.wait(6000).key(F(2)).expect_text(7, 69, "01:01"); }, text::time_value(1, 1)},
    {"StoredWithoutEndTime",
     [](auto& t) {
       // An end time of 0 means none was given, so F2 may stamp it in a stored contact as well.
       t.stored({.qso_id = 1}, [](data::LogRecord& r) { r.END_TIME = 0; });
       t.open(1, data::CHANGE);
     },
     [](auto&, auto& s) { s.key(F(2)).expect_text(7, 69, "10:30"); }, text::time_value(10, 30)},
    {"StoredEndTimeRefused",
     [](auto& t) {
       t.stored({.qso_id = 1}, [](data::LogRecord& r) { r.END_TIME = text::time_value(10, 5); });
       t.open(1, data::CHANGE);
     },
     [](auto& t, auto& s) {
       s.key(F(2));
       t.expect_msg(kEndTimeSet);
       s.key(kEsc).expect_text(7, 69, "10:05");
     },
     text::time_value(10, 5)},
    // The field being edited goes on being edited, its text kept.
    {"WhileTypingTheCallsign", [](auto& t) { t.add(1); },
     [](auto&, auto& s) {
       // The three letters after F2 join the three before it, so the stamp must not end the
       // editing or empty the field.
       s.wait(6000).type("LA1").key(F(2)).type("ABC").key(kEnter).expect_text(9, 15, fit13("LA1ABC"));
     },
     text::time_value(10, 31)},
};

class EndTime : public EntryForm, public ::testing::WithParamInterface<EndTimeCase> {};

TEST_P(EndTime, StampedOrRefused) {
  const EndTimeCase& c = GetParam();
  c.prepare(*this);
  c.keys(*this, script);
  // Closes the form for every case, so the keys of a case must leave it open.
  script.key(kCtrlEsc);
  run();
  EXPECT_EQ(p.LOG.END_TIME, c.end_time);
}

INSTANTIATE_TEST_SUITE_P(Logbook, EndTime, ::testing::ValuesIn(kEndTimes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvex::testing
