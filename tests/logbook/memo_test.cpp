// The memo window of the entry form: the 18 lines of 51 characters, and how each way out leaves
// LOG:MEMO and ACTION (its fixed texts are in the screen goldens).
#include <string>

#include "logbook/procedures.h"
#include "tests/logbook/fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

class MemoWindow : public LogbookTest {
 protected:
  // The entry form's buffer with this memo, and its request in ACTION.
  void open(const std::string& memo) {
    p.LOG.clear();
    p.LOG.MEMO = memo;
    p.ACTION = data::ADD;
  }
  void run() {
    UPDLOG_M(p);
    EXPECT_TRUE(script.done()) << script.remaining();
  }
  std::string memo() const { return std::string(text::clip(p.LOG.MEMO)); }
};

struct ExitCase {
  const char* name;
  const char* memo;   // before
  const char* typed;  // at the start of the first line
  int key;
  const char* after;
  int16_t action;
};

const ExitCase kExits[] = {
    {"CtrlEnterTakesTheText", "", "Hello", kCtrlEnter, "Hello", data::DONE},
    {"TabOutOfTheTextFinishes", "", "Hello", kTab, "Hello", data::DONE},
    {"NothingTypedStaysBlank", "", "", kCtrlEnter, "", data::DONE},
    // Esc leaves backwards: the text stays, as every field's does, but the memo is not finished.
    {"EscKeepsTheText", "Old", "New", kEsc, "New", data::ADD},
    // Ctrl-Esc aborts the window's editing: what was typed here is not left for the form to write.
    {"CtrlEscPutsTheMemoBack", "Old", "New", kCtrlEsc, "Old", data::ADD},
};

class MemoExit : public MemoWindow, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(MemoExit, LeavesMemoAndAction) {
  const ExitCase& c = GetParam();
  open(c.memo);
  script.type(c.typed).key(c.key);
  run();
  EXPECT_EQ(memo(), c.after);
  EXPECT_EQ(p.ACTION, c.action);
}

INSTANTIATE_TEST_SUITE_P(Logbook, MemoExit, ::testing::ValuesIn(kExits),
                         [](const auto& info) { return std::string(info.param.name); });

// 18 full lines fill the 918 characters; the window has scrolled to the last five; a character
// more is refused with the beep.
TEST_F(MemoWindow, EighteenFullLinesAndNothingBeyond) {
  open("");
  std::string full;
  for (int line = 0; line < 18; ++line) {
    std::string text(data::LOG_MEMO_LINE, static_cast<char>('A' + line));
    text[0] = static_cast<char>('a' + line);  // each line tells where it starts
    full += text;
    script.type(text);  // the cursor runs on to the next line after the 51st character
  }
  script.expect_text(20, 16, full.substr(17 * 51, 51)).expect_text(16, 16, full.substr(13 * 51, 51));
  script.type("x").key(kCtrlEnter);
  run();
  EXPECT_EQ(p.LOG.MEMO, full);
  EXPECT_EQ(p.ACTION, data::DONE);
  EXPECT_FALSE(script.tones().empty()) << "the character beyond line 18 beeps";
}

}  // namespace
}  // namespace talvex::testing
