// The edit loop: completion forwards and backwards, pass-through fields, completion keys, the
// whole pass and the changed flag, over a small form.
#include "tests/console/fixture.h"

namespace talvex::console::testing {
namespace {

// Field 1 pass-through, 2 a callsign, 3 a number, 4 a pass-through last field.
class FormTest : public ConsoleTest {
 protected:
  std::string call = std::string(13, ' ');
  int16_t count = 7;
  Window w{con, 1, 1, 25, 80, 0x5F};
  Layout form{w, "UPDTEST"};
  void SetUp() override {
    form.pass();
    form.entry(9, 15, call, 13).help("LOGCALLS");
    form.number(10, 15, count, {.digits = 3});
    form.pass();
    form.show_all();
  }
};

TEST_F(FormTest, EnterCompletesForwardAndStoresTheText) {
  // Field 1 completes without reading the script, so the typed text is still there for field 2.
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

}  // namespace
}  // namespace talvex::console::testing
