// The station settings form UPDSYS on real files: adding record 1 on a first run and changing it
// afterwards, the range checks, the default-equipment lookup, the typing limits, the buffer put
// back when the form is left without a save, and the new values reaching the main menu's panel
// and the next new contact at once.
#include <functional>
#include <string>

#include "app/shell.h"
#include "logbook/procedures.h"
#include "reference/procedures.h"
#include "reference/settings.h"
#include "tests/logbook/fixture.h"
#include "tests/support/screen_dump.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

// Editing starts on the callsign; these are the Tabs from there to each field.
constexpr int tabs_to(updsys::Field field) { return field - updsys::CALLSIGN; }
constexpr int kToSound = tabs_to(updsys::MASTER_SOUND), kToUtc = tabs_to(updsys::UTC_LOCAL),
              kToMode = tabs_to(updsys::DEF_MODE), kToEquipment = tabs_to(updsys::DEF_EQUIPMENT),
              kToQslText = tabs_to(updsys::DEF_QSL_TEXT), kToCreateMode = tabs_to(updsys::CREATE_MODE),
              kToLogDevice = tabs_to(updsys::RPT_LOG);

class Settings : public LogbookTest {
 protected:
  void SetUp() override {
    LogbookTest::SetUp();
    script.at(10, 30).on(2024, 6, 1);
    add_full_equipment(1, "Base", "Desk", "None", 4, "Vertical");
    add_full_equipment(2, "Mobile", "Hand", "", 12, "Whip");
  }

 public:
  using LogbookTest::p;
  using LogbookTest::script;

  // Record 1 as the file holds it, read into a copy so that the buffer is left as it is.
  data::SettingsRecord in_file() {
    data::SettingsRecord kept = p.SYS;
    p.SYS.read(data::SETTINGS_RECORD);
    data::SettingsRecord stored = p.SYS.error_code() == 0 ? p.SYS : data::SettingsRecord{};
    static_cast<data::SettingsRecord&>(p.SYS) = kept;
    return stored;
  }
  void expect_message_line(std::string_view m) { script.expect_text(4, 26, text::centre(m, 30)); }
  // The two choices of a first run picked (AM, RealTime), so that the pass can write.
  // (A choice field shows no cursor: the text the Space picks shows where the pass stopped.)
  void pick_choices_in_pass() {
    script.key(kCtrlEnter).key(' ').expect_text(13, 26, "AM ");
    script.key(kCtrlEnter).key(' ').expect_text(18, 26, "RealTime").key(kCtrlEnter);
  }
  void run() {
    UPDSYS(p);
    EXPECT_TRUE(script.done()) << script.remaining();
  }
};

std::string fit(const char* s, size_t n) { return text::fit(s, n); }

// ---- The form run to its end: written or left, then what the file and the buffer hold.

struct Scenario {
  const char* name;
  bool stored;  // record 1 is in the file before the form opens
  std::function<void(Settings&, console::ScriptBackend&)> keys;
  bool written;
  std::function<void(Settings&, data::Program&)> then = nullptr;
};

const Scenario kScenarios[] = {
    {"FirstRunAddsRecordOne", false,
     [](auto& t, auto& s) {
       t.expect_message_line("RECORD WILL BE ADDED!");
       s.expect_text(7, 26, std::string(13, ' ')).type("LA1ABC").key(kEnter);
       t.pick_choices_in_pass();
     },
     true,
     [](auto& t, auto& p) {
       EXPECT_EQ(p.SYS.count(), 1);
       data::SettingsRecord r = t.in_file();
       EXPECT_EQ(r.CALLSIGN, fit("LA1ABC", 13));
       EXPECT_EQ(r.DEF_MODE, fit("AM", 3));
       EXPECT_EQ(r.CREATE_MODE, fit("RealTime", 8));
       EXPECT_EQ(p.SYS.CALLSIGN, r.CALLSIGN);  // the buffer holds the new settings
     }},
    {"ChangeRewritesRecordOne", true,
     [](auto& t, auto& s) {
       t.expect_message_line("RECORD WILL BE CHANGED!");
       s.expect_text(7, 26, fit("LA1ABC", 13)).key(kTab).type("Ola").key(kCtrlEnter);
     },
     true,
     [](auto& t, auto& p) {
       EXPECT_EQ(p.SYS.count(), 1);
       EXPECT_EQ(t.in_file().OPERATOR, fit("Ola", 25));
       EXPECT_EQ(t.in_file().CALLSIGN, fit("LA1ABC", 13));
     }},
    {"EnterThroughEveryFieldWrites", true,
     [](auto&, auto& s) {
       for (int i = 0; i < 22; ++i) s.key(kEnter);
     },
     true, [](auto& t, auto&) { EXPECT_EQ(t.in_file().OPERATOR, fit("Kari Nordmann", 25)); }},
    // A first run must pick both choices: a blank default mode would reach every new contact.
    {"BlankChoiceRefused", false,
     [](auto&, auto& s) {
       s.type("LA1ABC").key(kCtrlEnter).key(kEnter).key(' ').expect_text(13, 26, "AM ");
       s.key(kCtrlEnter).key(kEnter).key(' ').expect_text(18, 26, "RealTime").key(kCtrlEsc);
     },
     false},
    // Default equipment.
    {"EquipmentZeroNeedsNoLookup", true,
     [](auto& t, auto& s) {
       t.tabs(kToEquipment);
       s.type("0").key(kEnter).expect_cursor(15, 26).expect_text(14, 29, std::string(47, ' '));
       s.key(kCtrlEnter);
     },
     true, [](auto& t, auto&) { EXPECT_EQ(t.in_file().DEF_EQUIPMENT, 0); }},
    {"EquipmentFoundIsDescribed", true,
     [](auto& t, auto& s) {
       s.expect_text(14, 26, "01").expect_text(14, 29, fit("Base, Desk, None 4, Vertical", 47));
       t.tabs(kToEquipment);
       s.type("2").key(kEnter).expect_cursor(15, 26).expect_text(14, 29, fit("Mobile, Hand,  12, Whip", 47));
       s.key(kCtrlEnter);
     },
     true, [](auto& t, auto&) { EXPECT_EQ(t.in_file().DEF_EQUIPMENT, 2); }},
    {"EquipmentMissingChosenInTable", true,
     [](auto& t, auto& s) {
       t.tabs(kToEquipment);
       s.type("7").key(kEnter);
       t.expect_window("TBLEQU");
       // The table waits a moment for more typing after a key: the form's checks come after the next.
       s.keys({kDown, kEnter}).key(kHome).expect_text(14, 26, "02").expect_text(14, 29, fit("Mobile, Hand,  12, Whip", 47));
       s.key(kCtrlEnter);
     },
     true,
     [](auto& t, auto& p) {
       EXPECT_EQ(t.in_file().DEF_EQUIPMENT, 2);
       EXPECT_EQ(p.ACTION, data::DONE);  // the lookup's ACTION did not stay behind
     }},
    // The table left without a choice: the number stays, the description does not claim a set.
    {"EquipmentMissingTableLeft", true,
     [](auto& t, auto& s) {
       t.tabs(kToEquipment);
       s.type("7").key(kEnter);
       t.expect_window("TBLEQU");
       s.key(kCtrlEsc).expect_cursor(14, 26).expect_text(14, 26, "07").expect_text(14, 29, std::string(47, ' '));
       s.key(kCtrlEsc);
     },
     false, [](auto& t, auto& p) { EXPECT_EQ(p.SYS.DEF_EQUIPMENT, t.in_file().DEF_EQUIPMENT); }},
    // Typing limits: 10 characters of a device, 50 of the QSL text; the record keeps its sizes.
    {"DeviceTakesTenCharacters", true,
     [](auto& t, auto& s) {
       t.tabs(kToLogDevice);
       s.type("/tmp/log.txt").expect_text(18, 66, "/tmp/log.t").key(kCtrlEnter);
     },
     true,
     [](auto& t, auto& p) {
       EXPECT_EQ(t.in_file().RPT_LOG, fit("/tmp/log.t", 63));
       EXPECT_EQ(p.SYS.RPT_LOG.str().size(), 63u);
       EXPECT_EQ(p.SYS.RPT_QSL, fit("LPT1", 63));  // the untouched device fields keep theirs
     }},
    {"QslTextTakesFifty", true,
     [](auto& t, auto& s) {
       t.tabs(kToQslText);
       s.type(std::string(55, 'x')).key(kCtrlEnter);
     },
     true, [](auto& t, auto&) { EXPECT_EQ(t.in_file().DEF_QSL_TEXT, std::string(50, 'x') + std::string(40, ' ')); }},
    {"CreateModeBackLog", true,
     [](auto& t, auto& s) {
       t.tabs(kToCreateMode);
       s.type("B").expect_text(18, 26, "BackLog ").key(kCtrlEnter);
     },
     true, [](auto& t, auto&) { EXPECT_EQ(t.in_file().CREATE_MODE, fit("BackLog", 8)); }},
    // Leaving without a save puts the buffer back as the file holds it.
    {"CtrlEscRestoresTheStoredSettings", true,
     [](auto& t, auto& s) {
       s.type("XX9XX").key(kEnter);
       t.tabs(kToUtc - 1);
       s.type("5").key(kEnter).key(kCtrlEsc);
     },
     false,
     [](auto&, auto& p) {
       EXPECT_EQ(p.SYS.CALLSIGN, fit("LA1ABC", 13));
       EXPECT_EQ(p.SYS.UTC_LOCAL, -1);
     }},
    {"EscOutOfFieldOneRestores", true,
     [](auto&, auto& s) { s.type("XX9XX").key(kEnter).key(kEsc).key(kEsc); }, false,
     [](auto&, auto& p) { EXPECT_EQ(p.SYS.CALLSIGN, fit("LA1ABC", 13)); }},
    {"FirstRunAbandonLeavesBlank", false,
     [](auto&, auto& s) { s.type("XX9XX").key(kEnter).key(kCtrlEsc); }, false,
     [](auto&, auto& p) {
       EXPECT_EQ(p.SYS.count(), 0);
       EXPECT_EQ(p.SYS.CALLSIGN, std::string(13, ' '));
     }},
};

class SettingsForm : public Settings, public ::testing::WithParamInterface<Scenario> {};

TEST_P(SettingsForm, WrittenOrLeft) {
  const Scenario& c = GetParam();
  if (c.stored) store_settings();
  data::SettingsRecord before = in_file();
  c.keys(*this, script);
  run();
  EXPECT_EQ(p.ACTION, c.written ? data::DONE : (c.stored ? data::CHANGE : data::ADD));
  if (!c.written) {
    EXPECT_EQ(in_file().CALLSIGN, before.CALLSIGN) << "nothing written";
    EXPECT_EQ(in_file().UTC_LOCAL, before.UTC_LOCAL);
  }
  if (c.then) c.then(*this, p);
}

INSTANTIATE_TEST_SUITE_P(Reference, SettingsForm, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The range checks at their edges: a refusal beeps and keeps the cursor in the field.

struct RangeCase {
  const char* name;
  int tabs;
  const char* typed;
  int row, col;     // the field, where a refusal keeps the cursor
  bool accepted;
  int value;        // stored when accepted
};

const RangeCase kRanges[] = {
    {"Sound0", kToSound, "0", 12, 26, true, 0},
    {"Sound1", kToSound, "1", 12, 26, true, 1},
    {"Sound2", kToSound, "2", 12, 26, false, 0},
    {"UtcMinus24", kToUtc, "-24", 12, 52, true, -24},
    {"Utc24", kToUtc, "24", 12, 52, true, 24},
    {"Utc25", kToUtc, "25", 12, 52, false, 0},
    {"UtcMinus25", kToUtc, "-25", 12, 52, false, 0},
    {"UtcMinusTypedLast", kToUtc, "5-", 12, 52, true, -5},  // as the hint on the screen says
};

class SettingsRange : public Settings, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SettingsRange, AcceptedOrRefused) {
  const RangeCase& c = GetParam();
  store_settings();
  tabs(c.tabs);
  script.type(c.typed).key(kEnter);
  if (c.accepted) {
    script.key(kCtrlEnter);
  } else {
    script.expect_cursor(c.row, c.col).key(kCtrlEnter).expect_cursor(c.row, c.col).key(kCtrlEsc);
  }
  run();
  data::SettingsRecord r = in_file();
  int stored = c.tabs == kToSound ? r.MASTER_SOUND : r.UTC_LOCAL;
  if (c.accepted) {
    EXPECT_EQ(p.ACTION, data::DONE);
    EXPECT_EQ(stored, c.value);
    EXPECT_TRUE(script.tones().empty());
  } else {
    EXPECT_EQ(p.ACTION, data::CHANGE);
    EXPECT_EQ(r.MASTER_SOUND, 1);
    EXPECT_EQ(r.UTC_LOCAL, -1);
    EXPECT_EQ(script.tones().size(), 2u) << "the field refused, and the pass stopped there";
  }
}

INSTANTIATE_TEST_SUITE_P(Reference, SettingsRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- After a save the main menu and the next new contact use the new settings at once.

// From the main menu to the settings form (Configuration, Defaults, Options), and back after it.
void open_settings_from_main_menu(console::ScriptBackend& s) {
  s.key(kEnd).key(kEnter).keys({kDown, kDown, kEnter}).key(kEnter);
}
void back_to_main_menu(console::ScriptBackend& s) { s.key(kEsc).key(kEsc); }

TEST_F(Settings, MainMenuPanelShowsTheSavedStation) {
  store_settings();
  script.expect_text(12, 23, fit("LA1ABC", 13));
  open_settings_from_main_menu(script);
  script.type("LA2NEW").key(kTab).type("Ola Nordmann").key(kCtrlEnter);
  back_to_main_menu(script);
  script.expect_text(12, 23, fit("LA2NEW", 13)).expect_text(13, 23, fit("Ola Nordmann", 25));
  open_settings_from_main_menu(script);
  script.type("XX9XX").key(kEnter).key(kCtrlEsc);  // abandoned
  back_to_main_menu(script);
  script.expect_text(12, 23, fit("LA2NEW", 13)).key(kEsc);
  MNUMAIN(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

// A new contact as a logbook table opens it, then left: its presets show what it took.
void open_new_contact(data::Program& p) {
  p.LOG.clear();
  p.LOG.QSO_ID = 1;
  p.LOG.read(0);
  p.ACTION = data::ADD;
}

TEST_F(Settings, NextNewContactTakesTheSavedDefaults) {
  store_settings();
  script.type("LA2NEW").key(kEnter);
  tabs(kToUtc - 1);
  script.type("2").key(kEnter).type("U").key(kEnter).type("2").key(kEnter);  // UTC +2, USB, set 2
  script.key(kCtrlEnter);
  UPDSYS(p);
  ASSERT_EQ(p.ACTION, data::DONE);
  open_new_contact(p);
  script.expect_cursor(9, 15)  // RealTime: on the callsign
      .expect_text(7, 56, "12:30").expect_text(15, 15, fit("LA2NEW", 13)).expect_text(16, 15, "USB")
      .expect_text(18, 15, "02").key(kCtrlEsc);
  UPDLOG(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(p.LOG.START_TIME, text::time_value(12, 30));
  EXPECT_EQ(p.LOG.MODE, "USB");
  EXPECT_EQ(p.LOG.EQU_ID, 2);
  EXPECT_EQ(text::clip(p.LOG.QSL_TEXT), "Tnx QSO");
}

TEST_F(Settings, AbandonedOffsetDoesNotReachTheNextContact) {
  store_settings();
  p.SYS.read(data::SETTINGS_RECORD);  // as the main menu has it
  tabs(kToUtc);
  script.type("9").key(kEnter).key(kCtrlEsc);
  UPDSYS(p);
  open_new_contact(p);
  script.expect_text(7, 56, "09:30").key(kCtrlEsc);  // the stored offset, -1
  UPDLOG(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

}  // namespace
}  // namespace talvex::testing
