// The output diagram of the equipment form follows the amplifier field: a line from the radio row
// without an amplifier, from the amplifier row with one, switching as the field is left.
#include "reference/forms.h"
#include "tests/reference/fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

// The diagram on the screen (the form's window starts at row 2, column 16).
void expect_diagram(console::ScriptBackend& s, bool amplifier) {
  const std::string arrow = ">─┐", bar = "│";
  s.expect_text(11, 59, amplifier ? "   " : arrow)
      .expect_text(12, 61, amplifier ? " " : bar)
      .expect_text(13, 61, amplifier ? " " : bar)
      .expect_text(14, 59, amplifier ? arrow : "  " + bar)
      .expect_text(15, 61, bar)
      .expect_text(16, 20, amplifier ? "Amplifier Output" : "Radio Output....")
      .expect_text(16, 49, "<───────────┘");
  // The right edge of the inner box stays whole beside every row of the diagram.
  s.check("the inner box's right edge beside the diagram", [](const console::ScreenImage& screen) {
    for (int row = 11; row <= 16; ++row)
      if (screen.at(row, 64).ch != screen.at(17, 64).ch || screen.at(row, 63).ch != U' ') return false;
    return screen.at(17, 64).ch != U' ';
  });
}

TEST_F(ReferenceTest, EquipmentDiagramFollowsTheAmplifier) {
  p.EQU.clear();
  p.EQU.ID = 1;
  p.EQU.read(0);
  p.ACTION = 1;
  expect_diagram(script, false);
  script.keys({kTab, kTab, kTab}).type("AMP-1").key(kTab);
  expect_diagram(script, true);
  script.key(kShiftTab).type(" ").key(kTab);  // typed over with a blank
  expect_diagram(script, false);
  script.key(kCtrlEnter);
  UPDEQU(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(p.ACTION, 0);
}

TEST_F(ReferenceTest, EquipmentWithAmplifierOpensWithItsLine) {
  add_equipment(4, "Radio", "Amplifier");
  p.EQU.ID = 4;
  p.EQU.read(p.EQU.ID_KY);
  p.ACTION = 2;
  expect_diagram(script, true);
  script.key(kCtrlEsc);
  UPDEQU(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

}  // namespace
}  // namespace talvex::testing
