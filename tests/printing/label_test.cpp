// The QSL label RPTLBL: its bytes for the fixture contact, the Ack-QSL refusal, TNX/PSE, the QSL
// text over two lines, the sender cut at 25 and a contact without equipment.
#include <string>

#include "printing/procedures.h"
#include "tests/printing/printouts_fixture.h"

namespace talvex::testing {
namespace {

constexpr const char* kAckQslNo = "ERROR: You can not print a QSL label when Ack-QSL is set to \"No\"!";

class Label : public PrintoutTest {
 protected:
  // Line n (1-based) of the label body as printed: the text between its CR and LF.
  std::string body_line(int n) {
    std::string bytes = printed("LABEL.TXT");
    size_t at = 2;  // after the skeleton's CR and the header's
    for (int i = 1; i < n; ++i) at = bytes.find('\n', at) + 1;
    EXPECT_EQ(bytes[at], '\r');
    return bytes.substr(at + 1, bytes.find('\n', at) - at - 1);
  }
};

TEST_F(Label, TheFixtureContactPrintsItsGoldenBytes) {
  load_contact();
  RPTLBL(p);
  expect_golden("label.bin", printed("LABEL.TXT"));
}

struct AckCase {
  const char* qsl;
  bool printed;
};

class LabelAck : public Label, public ::testing::WithParamInterface<AckCase> {};

// "No" in any capitalisation refuses the label; every other value, blank included, prints.
TEST_P(LabelAck, NoRefusesInAnyCase) {
  load_contact();
  p.LOG.QSL = GetParam().qsl;
  if (!GetParam().printed)
    script.expect_text(24, 3, text::centre(kAckQslNo, 76)).key(keys::kEsc);
  RPTLBL(p);
  EXPECT_EQ(exists("LABEL.TXT"), GetParam().printed);
  EXPECT_TRUE(script.done()) << script.remaining();
}

INSTANTIATE_TEST_SUITE_P(Values, LabelAck,
                         ::testing::Values(AckCase{"No", false}, AckCase{"NO", false}, AckCase{"no", false},
                                           AckCase{"nO", false}, AckCase{"Yes", true}, AckCase{"", true},
                                           AckCase{"N", true}));

TEST_F(Label, TnxWhenTheCardHasComePseBefore) {
  load_contact();
  RPTLBL(p);
  EXPECT_EQ(body_line(3).substr(55), "TNX");
  p.LOG.RX_QSL = 0;
  RPTLBL(p);
  EXPECT_EQ(body_line(3).substr(55), "PSE");
}

struct TextCase {
  size_t length;
  std::string line6, line7;  // the two text lines, line 7 up to " de "
};

TEST_F(Label, TheQslTextSplitsAfterCharacter58) {
  const std::string digits = "123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890";
  load_contact();
  for (const TextCase& c : {TextCase{90, digits.substr(0, 58), digits.substr(58)},
                            TextCase{58, digits.substr(0, 58), std::string(32, ' ')},
                            TextCase{59, digits.substr(0, 58), text::fit("9", 32)},
                            TextCase{0, std::string(58, ' '), std::string(32, ' ')}}) {
    p.LOG.QSL_TEXT = digits.substr(0, c.length);
    RPTLBL(p);
    EXPECT_EQ(body_line(6), c.line6) << c.length;
    EXPECT_EQ(body_line(7).substr(0, 36), c.line7 + " de ") << c.length;
  }
}

TEST_F(Label, TheSenderIsCutAt25) {
  load_contact();
  p.LOG.MYCALL = "LA9XYZ/MM";
  p.SYS.OPERATOR = "Kari Marie Nordmann-Berg";
  RPTLBL(p);
  EXPECT_EQ(body_line(7).substr(36), "LA9XYZ/MM/Kari Marie Nord");
}

// No equipment record (the contact's number 0 or one since deleted): blank cells and 0 watts.
TEST_F(Label, WithoutEquipmentTheCellsAreBlankAndTheWatts0) {
  load_contact();
  p.LOG.EQU_ID = 0;
  RPTLBL(p);
  EXPECT_EQ(body_line(4), "Rig:                      Mic:                      Output");
  EXPECT_EQ(body_line(5), "Amp:                      Ant:                         0 W");
}

}  // namespace
}  // namespace talvex::testing
