// A range-limited table: the logbook by country and QSO number, limited to one country. It never
// shows a contact of another country, at either end, after a search beyond the range, or empty.
#include "tests/engines/fixture.h"

namespace talvex::engines::testing {
namespace {

using namespace talvex::keys;

class RangeTable : public EngineTest {
 protected:
  RangeTable() {
    p.LOG.create();
    // Country 1: QSOs 1-3; country 2: 4-10; country 3: 11-12.
    for (int32_t q = 1; q <= 12; ++q) {
      p.LOG.clear();
      p.LOG.QSO_ID = q;
      p.LOG.COU_ID = static_cast<int16_t>(q <= 3 ? 1 : q <= 10 ? 2 : 3);
      p.LOG.CALLSIGN = "LA" + std::to_string(q) + "AB";
      p.LOG.add();
    }
  }

  Table table() {
    Table t;
    t.frame = {.tag = "TBLRANGE", .window = {1, 1, 25, 80, 0x3F}, .title = "LOGBOOK TABLE (Selected by Country)"};
    t.file = &p.LOG;
    t.key = p.LOG.COUID_KY;
    t.components = {&p.LOG.COU_ID, &p.LOG.QSO_ID};
    t.range = true;
    t.search = {.label = {6, 3, "Search by QSO Id:"}, .row = 6, .col = 21, .length = 7};
    t.list = {.row = 9, .col = 3, .rows = 5, .width = 76};
    t.row = [this] {
      return RowText(3, 76).put(3, format_number(p.LOG.QSO_ID, {.digits = 7, .zeros = true})).put(11, p.LOG.CALLSIGN).str();
    };
    return t;
  }

  void expect_page(std::vector<int> qsos, int bar) {
    std::string want;
    for (int q : qsos) want += std::to_string(q) + " ";
    script.check("page " + want + "bar " + std::to_string(bar), [qsos, bar](const console::ScreenImage& s) {
      for (int r = 0; r < 5; ++r) {
        std::string id = s.text(9 + r, 3, 7);
        int32_t q = r < static_cast<int>(qsos.size()) ? qsos[static_cast<size_t>(r)] : 0;
        std::string expected = q ? format_number(q, {.digits = 7, .zeros = true}) : "       ";
        if (id != expected || (s.at(9 + r, 3).attr == 0x70) != (r + 1 == bar)) return false;
      }
      return true;
    });
  }
  void after(int key) { script.key(key).wait(60); }
  void search(std::string_view typed) {
    script.key(kCtrlPgUp).type(typed).wait(60);
  }
};

TEST_F(RangeTable, ShowsOnlyTheRangeAtBothEndsAndAfterSearches) {
  p.LOG.COU_ID = 2;
  expect_page({4, 5, 6, 7, 8}, 1);
  after(kUp);
  expect_page({4, 5, 6, 7, 8}, 1);
  after(kPgDn);
  expect_page({6, 7, 8, 9, 10}, 1);
  after(kCtrlPgDn);
  expect_page({6, 7, 8, 9, 10}, 5);
  after(kDown);
  expect_page({6, 7, 8, 9, 10}, 5);
  search("9");
  expect_page({6, 7, 8, 9, 10}, 4);
  search("11");  // a QSO of the next country
  expect_page({6, 7, 8, 9, 10}, 5);
  search("99");  // beyond the last key of the file
  expect_page({6, 7, 8, 9, 10}, 5);
  search("2");  // before the range
  expect_page({4, 5, 6, 7, 8}, 1);
  script.key(kCtrlEsc);
  run_table(p, table());
  EXPECT_TRUE(script.done()) << script.remaining();
}

TEST_F(RangeTable, LookupStartsInsideTheRange) {
  p.LOG.COU_ID = 2;
  p.LOG.QSO_ID = 7;
  p.LOG.read(p.LOG.QSOID_KY);
  p.ACTION = 4;
  expect_page({6, 7, 8, 9, 10}, 2);
  script.key(kEnter);
  run_table(p, table());
  EXPECT_EQ(p.ACTION, 0);
  EXPECT_EQ(p.LOG.QSO_ID, 7);
}

// The range may be set by the table's own start-up work (the country table leaves its country in
// another buffer), and the typed QSO number shows through the search picture.
TEST_F(RangeTable, RangeSetByOnOpenAndSearchShownThroughItsPicture) {
  p.LOG.COU_ID = 1;
  Table t = table();
  t.on_open = [](Program& p) { p.LOG.COU_ID = 3; };
  t.search.picture = console::NumberPicture{.digits = 7, .zeros = true};
  expect_page({11, 12}, 1);
  script.type("12").expect_text(6, 21, "0000012").expect_cursor(6, 28).wait(60);
  expect_page({11, 12}, 2);
  script.key(kBackspace).key(kBackspace).expect_text(6, 21, "       ").key(kCtrlEsc);
  run_table(p, t);
  EXPECT_TRUE(script.done()) << script.remaining();
}

TEST_F(RangeTable, EmptyRangeOfAViewOnlyTableClosesAtOnceAndReturnsTheRequest) {
  p.LOG.COU_ID = 5;
  p.ACTION = 2;
  run_table(p, table());
  EXPECT_EQ(p.ACTION, 2);
  EXPECT_TRUE(script.done());
}

}  // namespace
}  // namespace talvex::engines::testing
