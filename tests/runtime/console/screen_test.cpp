// The virtual screen: windows stacking and restoring, output, scrolling, reading back.
#include "runtime/text/strings.h"
#include "tests/runtime/console/fixture.h"

namespace talvex::console::testing {
namespace {

using ScreenTest = ConsoleTest;

TEST_F(ScreenTest, WindowsRestoreWhatLayBeneathInReverseOrder) {
  con.write(5, 10, "UNDERNEATH", 0x07);
  {
    Window outer(con, 4, 8, 5, 20, 0x1F);
    // Window positions count from 1, so row 2, column 3 of a window placed at 4,8 is screen cell
    // 4+2-1, 8+3-1 = 5,10, right over UNDERNEATH.
    outer.write(2, 3, "OUTER");
    EXPECT_EQ(con.read_text(5, 10, 10), "OUTER     ");
    EXPECT_EQ(con.attr_at(5, 10), 0x1F);
    {
      Window inner(con, 5, 12, 3, 10, 0x4E);
      // The inner window covers columns 12 to 21, so of OUTER, which starts at column 10, only the
      // cells in columns 10 and 11 still show.
      EXPECT_EQ(con.read_text(5, 10, 10), "OU        ");
      EXPECT_EQ(con.attr_at(5, 12), 0x4E);
    }
    EXPECT_EQ(con.read_text(5, 10, 10), "OUTER     ");
    EXPECT_EQ(con.attr_at(5, 12), 0x1F);
  }
  EXPECT_EQ(con.read_text(5, 10, 10), "UNDERNEATH");
  EXPECT_EQ(con.attr_at(5, 10), 0x07);
}

TEST_F(ScreenTest, WindowClosedEarlyRestoresOnce) {
  con.write(1, 1, "A");
  Window w(con, 1, 1, 1, 1, 0x70);
  w.close();
  EXPECT_EQ(con.read_text(1, 1, 1), "A");
  con.write(1, 1, "B");
}  // the destructor must not put "A" back over "B"

TEST_F(ScreenTest, OverrideColourAppliesToLaterOutputUntilRemoved) {
  con.write(1, 1, "AB", 0x07);
  con.set_colour(0x4F);
  // The override wins even over a colour passed with the call: the cell becomes 0x4F, not 0x07.
  // Cell 1,2 is not written meanwhile and keeps its 0x07 from "AB".
  con.write(1, 1, "X", 0x07);
  con.remove_colour();
  con.write(1, 2, "Y");
  EXPECT_EQ(con.attr_at(1, 1), 0x4F);
  EXPECT_EQ(con.attr_at(1, 2), 0x07);  // text without a colour keeps the one on the screen
  EXPECT_EQ(con.read_text(1, 1, 2), "XY");
}

TEST_F(ScreenTest, OutputAndReadingAreClippedAtTheEdge) {
  con.write(25, 78, "ABCDEF");
  EXPECT_EQ(con.read_text(25, 78, 10), "ABC");
  con.write(0, 1, "nothing");
  // Rows 24 to 28 and columns 79 to 83 are asked for, but only the corner up to 25,80 exists.
  con.blank(24, 79, 5, 5, 0x11);
  EXPECT_EQ(con.attr_at(25, 80), 0x11);
}

TEST_F(ScreenTest, ScrollMovesLinesAndBlanksTheFreedOnes) {
  for (int r = 1; r <= 4; ++r) con.write(10 + r, 5, std::string(3, static_cast<char>('0' + r)));
  con.write(11, 8, "*");  // outside the area: stays
  // A positive count moves lines up: rows 11 to 14 go from 1,2,3,4 to 2,3,4,blank.
  con.scroll(11, 5, 4, 3, 1);
  EXPECT_EQ(con.read_text(11, 5, 4), "222*");
  EXPECT_EQ(con.read_text(13, 5, 3), "444");
  EXPECT_EQ(con.read_text(14, 5, 3), "   ");
  // A negative count moves lines down: 2,3,4,blank becomes blank,blank,2,3, and the 4 is pushed
  // out at the bottom.
  con.scroll(11, 5, 4, 3, -2);
  EXPECT_EQ(con.read_text(11, 5, 3), "   ");
  EXPECT_EQ(con.read_text(13, 5, 3), "222");
  EXPECT_EQ(con.read_text(14, 5, 3), "333");
}

TEST_F(ScreenTest, FrameDrawsBoxCharactersWithATagReadableBack) {
  Window w(con, 4, 12, 20, 58, 0x1F);
  w.frame(FrameStyle::Double);
  w.write(1, 25, "<TBLCOU1>");
  EXPECT_EQ(con.read_text(4, 36, 9), "<TBLCOU1>");
  EXPECT_EQ(con.read_text(4, 12, 2), "╔═");
  // The bottom right corner is at 4+20-1, 12+58-1 = 23,69.
  EXPECT_EQ(con.read_text(23, 69, 1), "╝");
}

TEST_F(ScreenTest, EachCharacterTakesOneCell) {
  struct Case { const char* what; std::string written; std::string shown; };
  // The explicit length 5 keeps the zero byte in the third string, which would otherwise end
  // there. The last one is seven bytes of UTF-8 before the bar but three characters, hence three
  // '?'.
  const Case cases[] = {
      {"code page 437", "Zürich ░", "Zürich ░"},
      {"beyond code page 437", "Bjørn Łódź Šťastný Αθήνα Москва €", "Bjørn Łódź Šťastný Αθήνα Москва €"},
      {"a control as its glyph, byte 0 as a blank", std::string("\x18\x19\x01\0|", 5), "↑↓☺ |"},
      {"a wide character, a lone combining mark and a C1 control as '?'", "漢\xCC\x81\xC2\x85|", "???|"},
  };
  for (const Case& c : cases) {
    con.write(2, 1, text::fit(c.written, 40));
    EXPECT_EQ(text::clip(con.read_text(2, 1, 40)), c.shown) << c.what;
  }
}

TEST_F(ScreenTest, ScreenGoesToTheBackendOnlyWhenAKeyIsAwaited) {
  con.write(1, 1, "HELLO");
  EXPECT_NE(script.screen().at(1, 1).ch, 'H');
  // The expectations are queued before the cursor is set below, as they are checked only once the
  // console waits for a key.
  script.expect_text(1, 1, "HELLO").expect_cursor(3, 4).key('x');
  con.cursor(3, 4);
  EXPECT_EQ(con.wait_key(), 'x');
  EXPECT_EQ(con.last_key(), 'x');
  EXPECT_TRUE(script.done());
}

}  // namespace
}  // namespace talvex::console::testing
