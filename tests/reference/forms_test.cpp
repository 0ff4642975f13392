// The checks of the reference forms, run as the operator meets them: what each refuses (beep,
// message, nothing written) and what it lets through.
#include "reference/forms.h"

#include <functional>

#include "tests/reference/fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

// Each case scripts one visit to a reference form and states whether the record may be written.
// The test lets prepare seed the files and fill the shared buffer and ACTION, queues the keys and
// screen checks, then calls the form, which works through that queue until it closes. A write must
// leave ACTION at 0; a refusal must leave ACTION as prepared and sound at least one tone. An
// optional last step reads the file back through the same buffer.
struct FormCase {
  const char* name;
  void (*form)(data::Program&);
  // Seeds the files and prepares the buffer and ACTION as a table would.
  std::function<void(ReferenceTest&, data::Program&)> prepare;
  std::function<void(console::ScriptBackend&)> keys;
  bool written;
  std::function<void(data::Program&)> then = nullptr;  // checks the files afterwards
};

// The message line of each form on the screen, for "CREATES DUPLICATE ENTRY!".
void expect_message(console::ScriptBackend& s, int row, int col, std::string_view m) {
  // The column is the left edge of the 30-column message line, not of the first letter: a
  // 24-character message at column 26 has its first letter at column 29.
  s.expect_text(row, col, text::centre(m, 30));
}

// Fields to be proposed to the operator, such as the equipment number, are set after this call,
// because clear() comes first.
void add_new(data::Program& p, files::RecordFile& file) {
  file.clear();
  file.read(0);
  p.ACTION = 1;
}

// Reads the record found through key with the buffer's key fields, for a change.
void change(data::Program& p, files::RecordFile& file, const files::Key& key) {
  // The caller puts the key value in the buffer first. If the read fails, ASSERT_EQ leaves only
  // this helper, with ACTION not yet set to 2.
  file.read(key);
  ASSERT_EQ(file.error_code(), 0);
  p.ACTION = 2;
}

// The lambdas capture nothing and get everything through their parameters, since they run later,
// inside the test body.
const FormCase kCases[] = {
    {"CountryNameRequired", UPDCOU, [](auto&, auto& p) { add_new(p, p.COU); },
     [](auto& s) { s.key(kCtrlEnter).expect_cursor(10, 36).key(kCtrlEsc); }, false},
    {"CountryOnlyNameNeeded", UPDCOU, [](auto&, auto& p) { add_new(p, p.COU); },
     [](auto& s) { s.type("Norway").key(kCtrlEnter); }, true},
    {"FrequencyDuplicateRefused", UPDFRQ,
     [](auto& t, auto& p) {
       // 27555 is what typing 27.555 gives, so the new record repeats this one.
       t.add_frequency(27555, 1);
       add_new(p, p.FRQ);
     },
     [](auto& s) {
       s.type("27.555").key(kTab).type("Second").key(kCtrlEnter);
       expect_message(s, 7, 26, "CREATES DUPLICATE ENTRY!");
       // The cursor must be back in the frequency field although typing ended in the remarks.
       // Ctrl-Esc comes after the checks because it closes the form.
       s.expect_cursor(11, 34).key(kCtrlEsc);
     },
     false},
    {"FrequencyChangeKeepingItPasses", UPDFRQ,
     [](auto& t, auto& p) {
       t.add_frequency(27555, 1, "", "Old");
       p.FRQ.FREQUENCY = 27555;
       change(p, p.FRQ, p.FRQ.FREQUENCY_KY);
     },
     [](auto& s) { s.key(kEnter).type("New").key(kEnter).type("2").key(kCtrlEnter); }, true,
     [](auto& p) {
       p.FRQ.FREQUENCY = 27555;
       p.FRQ.read(p.FRQ.FREQUENCY_KY);
       EXPECT_EQ(text::clip(p.FRQ.REMARK), "New");
       EXPECT_EQ(p.FRQ.CHANNEL, 2);
       // A count of 1 shows that the record was rewritten and no second one added.
       EXPECT_EQ(p.FRQ.count(), 1);
     }},
    {"SuffixA", UPDFRQ, [](auto&, auto& p) { add_new(p, p.FRQ); },
     [](auto& s) {
       // Two Tabs pass the remarks to reach the channel, and a third reaches the suffix beside it.
       s.type("27.565").keys({kTab, kTab}).type("3").key(kTab).type("A").key(kCtrlEnter);
     },
     true},
    {"SuffixBlank", UPDFRQ, [](auto&, auto& p) { add_new(p, p.FRQ); },
     [](auto& s) {
       s.type("27.565").keys({kTab, kTab}).type("3").key(kCtrlEnter);
     },
     true},
    {"SuffixOtherRefused", UPDFRQ, [](auto&, auto& p) { add_new(p, p.FRQ); },
     [](auto& s) {
       s.type("27.565").keys({kTab, kTab}).type("3").key(kTab).type("B").key(kCtrlEnter);
       s.expect_cursor(15, 38).key(kCtrlEsc);
     },
     false},
    {"SuffixSmallARefused", UPDFRQ, [](auto&, auto& p) { add_new(p, p.FRQ); },
     [](auto& s) {
       // The third Tab skips the channel, so the small letter goes into the suffix.
       s.type("27.565").keys({kTab, kTab, kTab}).type("a").key(kCtrlEnter).key(kCtrlEsc);
     },
     false},
    {"NegativeChannel", UPDFRQ, [](auto&, auto& p) { add_new(p, p.FRQ); },
     [](auto& s) {
       s.type("26.915").keys({kTab, kTab}).type("-5").key(kCtrlEnter);
     },
     true,
     [](auto& p) {
       p.FRQ.FREQUENCY = 26915;
       p.FRQ.read(p.FRQ.FREQUENCY_KY);
       EXPECT_EQ(p.FRQ.CHANNEL, -5);
     }},
    {"ChannelBeyond999Refused", UPDFRQ, [](auto&, auto& p) { add_new(p, p.FRQ); },
     [](auto& s) {
       // Enter tries to leave the field with 1000 in it; the beep this case requires comes before
       // the form is abandoned.
       s.type("26.915").keys({kTab, kTab}).type("1000").key(kEnter).key(kCtrlEsc);
     },
     false},
    {"IotaRepeatAndBlanksAccepted", UPDIOT,
     [](auto& t, auto& p) {
       // The same Id is typed again with the group left blank, and both records must then be in
       // the file.
       t.add_iota("EU-011", "Lofoten");
       add_new(p, p.IOT);
     },
     [](auto& s) { s.type("EU-011").key(kCtrlEnter); }, true,
     [](auto& p) { EXPECT_EQ(p.IOT.count(), 2); }},
    {"MycallRepeatInOtherCaseRefused", UPDMYC,
     [](auto& t, auto& p) {
       t.add_mycall("LA1ABC");
       add_new(p, p.MYC);
     },
     [](auto& s) {
       s.type("la1abc").key(kCtrlEnter);
       expect_message(s, 9, 26, "CREATES DUPLICATE ENTRY!");
       s.key(kCtrlEsc);
     },
     false},
    {"EquipmentProposalTypedOver", UPDEQU,
     [](auto& t, auto& p) {
       t.add_equipment(1);
       add_new(p, p.EQU);
       // This stands for the number a table proposes; the form shows it as 02 and the typed 07
       // replaces it.
       p.EQU.ID = 2;
     },
     [](auto& s) { s.expect_text(9, 38, "02").type("07").key(kCtrlEnter); }, true,
     [](auto& p) {
       p.EQU.ID = 7;
       p.EQU.read(p.EQU.ID_KY);
       EXPECT_EQ(p.EQU.error_code(), 0);
     }},
    {"EquipmentNumberTakenRefused", UPDEQU,
     [](auto& t, auto& p) {
       t.add_equipment(1);
       add_new(p, p.EQU);
       p.EQU.ID = 2;
     },
     [](auto& s) {
       // The free proposal 2 is replaced by 1, which the seeded record already holds.
       s.type("01").key(kCtrlEnter);
       expect_message(s, 5, 26, "CREATES DUPLICATE ENTRY!");
       s.key(kCtrlEsc);
     },
     false},
    {"EquipmentNumberZeroRefused", UPDEQU,
     [](auto&, auto& p) {
       add_new(p, p.EQU);
       p.EQU.ID = 1;
     },
     [](auto& s) { s.type("00").key(kCtrlEnter).expect_cursor(9, 38).key(kCtrlEsc); }, false},
};

class FormRules : public ReferenceTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormRules, RefuseOrWrite) {
  const FormCase& c = GetParam();
  c.prepare(*this, p);
  // Saved before the form runs, because a successful write sets ACTION to 0 and a refusal is
  // compared with this value.
  int16_t request = p.ACTION;
  c.keys(script);
  c.form(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(p.ACTION, c.written ? 0 : request);
  if (!c.written) {
    EXPECT_FALSE(script.tones().empty()) << "a refusal beeps";
  }
  if (c.then) c.then(p);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Reference, FormRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvex::testing
