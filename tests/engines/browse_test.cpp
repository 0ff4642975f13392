// The browse-table engine over a country table: paging at both ends, the incremental search,
// the page and bar after add, change and delete through a real form, lookups, an empty file,
// numbering and extra keys.
#include "tests/engines/fixture.h"

namespace talvex::engines::testing {
namespace {

using namespace talvex::keys;

std::string name(int i) { return std::string("Country ") + (i < 10 ? "0" : "") + std::to_string(i); }

class BrowseTable : public EngineTest {
 public:
  // Countries "Country 01" .. "Country nn", division = number.
  void add_countries(int n) {
    for (int i = 1; i <= n; ++i) add_country(static_cast<int16_t>(i), name(i), static_cast<int16_t>(i));
  }
  static std::vector<std::string> names_of(std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (int i : numbers) out.push_back(name(i));
    return out;
  }

  // A key, then a pause longer than the search wait so that the key is acted on.
  BrowseTable& after(int key) {
    script.key(key).wait(60);
    return *this;
  }
  // Checks the names on the list rows and the bar row at the next wait.
  void expect_page(std::vector<std::string> names, int bar) {
    names.resize(kRows);
    script.check("page " + ::testing::PrintToString(names) + " bar " + std::to_string(bar),
                 [names, bar](const console::ScreenImage& s) {
                   for (int r = 0; r < kRows; ++r) {
                     std::string shown = s.text(kListRow + r, kListCol, 25);
                     if (text::clip(shown) != names[static_cast<size_t>(r)]) return false;
                     if ((s.at(kListRow + r, kListCol).attr == 0x70) != (r + 1 == bar)) return false;
                   }
                   return true;
                 });
  }
  void run(const Table& t) {
    run_table(p, t);
    EXPECT_TRUE(script.done()) << script.remaining();
  }
  // The country table with the country form as its update procedure.
  Table table(bool by_division = false) {
    Table t = country_table(p, by_division);
    t.update = [](Program& q) { run_form(q, country_form(q)); };
    return t;
  }
};

TEST_F(BrowseTable, PagesAndStepsStopAtBothEndsOfTheFile) {
  add_countries(12);
  expect_page(names_of({1, 2, 3, 4, 5}), 1);
  after(kPgUp).expect_page(names_of({1, 2, 3, 4, 5}), 1);
  after(kUp).expect_page(names_of({1, 2, 3, 4, 5}), 1);
  after(kPgDn).expect_page(names_of({6, 7, 8, 9, 10}), 1);
  after(kPgDn).expect_page(names_of({8, 9, 10, 11, 12}), 1);
  after(kPgDn).expect_page(names_of({8, 9, 10, 11, 12}), 1);
  script.key(kEnd);
  after(kDown).expect_page(names_of({8, 9, 10, 11, 12}), 5);
  after(kCtrlPgUp).expect_page(names_of({1, 2, 3, 4, 5}), 1);
  script.key(kEnd);
  after(kDown).expect_page(names_of({2, 3, 4, 5, 6}), 5);
  after(kCtrlPgDn).expect_page(names_of({8, 9, 10, 11, 12}), 5);
  script.key(kHome);
  after(kUp).expect_page(names_of({7, 8, 9, 10, 11}), 1);
  script.key(kCtrlEsc);
  run(table());
}

TEST_F(BrowseTable, DownBelowTheLastRecordOfAShortListBringsTheBarBackToRowOne) {
  add_countries(3);
  script.keys({kDown, kDown});
  expect_page(names_of({1, 2, 3}), 3);
  after(kDown).expect_page(names_of({1, 2, 3}), 1);
  script.key(kCtrlEsc);
  run(table());
}

TEST_F(BrowseTable, SearchCollectsQuickTypingAndSearchesAfterAPause) {
  struct Case {
    const char* name;
    bool by_division;
    std::vector<std::pair<const char*, int>> typed;  // text, pause after it (hundredths)
    std::vector<std::string> page;
    int bar;
    int rows_built;  // 5 for the first page, then those of each search's page (1 + 5 at the end)
  };
  const std::vector<Case> cases = {
      {"quick typing searches once", true, {{"12", 60}}, names_of({8, 9, 10, 11, 12}), 5, 11},
      {"a pause searches twice", true, {{"1", 60}, {"2", 60}}, names_of({8, 9, 10, 11, 12}), 5, 16},
      {"first at or after the text", true, {{"7", 60}}, names_of({7, 8, 9, 10, 11}), 1, 10},
      {"beyond the last key", true, {{"99", 60}}, names_of({8, 9, 10, 11, 12}), 5, 11},
      {"letters ignore case", false, {{"country 1", 60}}, names_of({8, 9, 10, 11, 12}), 3, 13},
      {"backspace searches again", false, {{"country 1", 60}, {"\b", 60}}, names_of({1, 2, 3, 4, 5}), 1, 18},
  };
  add_countries(12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t = table(c.by_division);
    int rows = 0;
    t.row = [inner = t.row, &rows] { return ++rows, inner(); };
    for (auto [typed, pause] : c.typed) {
      for (char ch : std::string_view(typed)) script.key(ch == '\b' ? kBackspace : static_cast<uint8_t>(ch));
      script.wait(pause);
    }
    expect_page(c.page, c.bar);
    script.key(kCtrlEsc);
    run(t);
    EXPECT_EQ(rows, c.rows_built);
  }
}

struct ChangeCase {
  const char* name;
  int bar_before;
  const char* new_name;
  std::vector<std::string> page;
  int bar;
};

class BrowseTableChange : public BrowseTable, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(BrowseTableChange, PageStartsWithTheChangedRecordOrIsTheLastPage) {
  const ChangeCase& c = GetParam();
  add_countries(12);
  for (int i = 1; i < c.bar_before; ++i) script.key(kDown);
  script.key(kEnter).key(kEnter).type(c.new_name).key(kCtrlEnter);
  expect_page(c.page, c.bar);
  script.key(kCtrlEsc);
  run(table());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowseTableChange,
    ::testing::Values(ChangeCase{"FollowedByAFullPage", 3, "Country 05x", {"Country 05x", name(6), name(7), name(8), name(9)}, 1},
                      ChangeCase{"NearTheEnd", 3, "Country 10x", {name(9), name(10), "Country 10x", name(11), name(12)}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowseTable, DeleteRebuildsFromThePageHeadAndKeepsTheBarRow) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // before Del
    std::vector<std::string> page;
    int bar;
  };
  for (const Case& c : {Case{"inside the page", {kDown}, names_of({1, 3, 4, 5, 6}), 2},
                        Case{"the head itself", {}, names_of({3, 4, 5, 6, 7}), 1},
                        Case{"on the last page", {kCtrlPgDn}, names_of({7, 8, 9, 10, 11}), 5}}) {
    SCOPED_TRACE(c.name);
    if (names().empty()) add_countries(12);
    for (int k : c.keys) after(k);
    script.key(kDel).key(kEnter);
    expect_page(c.page, c.bar);
    script.key(kCtrlEsc);
    run(table());
  }
  EXPECT_EQ(names(), names_of({3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(BrowseTable, InsAddsWithTheNextNumberAndShowsTheNewRecordUnderTheBar) {
  add_country(3, name(1));
  add_country(7, name(2));
  after(kIns);
  script.expect_text(form_row(6), kFormFieldCol, "  8").key(kEnter).type("Country 01x").key(kCtrlEnter);
  script.type("EU").key(kEnter);  // the pass stopped at the blank continent
  expect_page({name(1), "Country 01x", name(2)}, 2);
  script.key(kCtrlEsc);
  run(table());
  p.COU.COUNTRY = "Country 01x";
  p.COU.read(p.COU.COUNTRY_KY);
  EXPECT_EQ(p.COU.ID, 8);
}

// Typing at once after Ins is the start of the new record, not a search.
TEST_F(BrowseTable, InsFollowedAtOnceByTypingOpensTheFormWithTheTyping) {
  add_country(3, name(1));
  script.key(kIns).type("9").key(kEnter).type("Country 01x").key(kCtrlEnter);
  script.type("EU").key(kEnter);
  expect_page({name(1), "Country 01x"}, 2);
  script.key(kCtrlEsc);
  run(table());
  p.COU.COUNTRY = "Country 01x";
  p.COU.read(p.COU.COUNTRY_KY);
  EXPECT_EQ(p.COU.ID, 9);
}

TEST_F(BrowseTable, EmptyFileOpensTheFormForAnAdd) {
  script.expect_text(form_row(6), kFormFieldCol, "  1").key(kCtrlEsc);  // abandoned: the table is left
  run(table());
  EXPECT_EQ(p.ACTION, 0);

  script.key(kEnter).type("Country 01").keys({kEnter, kEnter}).type("EU").key(kEnter);
  expect_page(names_of({1}), 1);
  script.key(kCtrlEsc);
  run(table());
  EXPECT_EQ(names(), names_of({1}));
}

// Rows that show only blanks give the bar nothing to stand on, so the list completes at once as
// an empty one does: the table must still wait for the operator instead of running on without end.
TEST_F(BrowseTable, RecordsShowingOnlyBlankRowsAreTakenAsAnEmptyList) {
  add_country(1, "Country 01", 1, "");
  Table t = table();
  t.row = [this] { return RowText(4, 52).put(4, p.COU.CONTINENT).str(); };  // the blank continent only
  script.expect_text(form_row(6), kFormFieldCol, "  2").key(kCtrlEsc);  // abandoned: the table is left
  run(t);

  script.key(kEnter).type("Country 02").keys({kEnter, kEnter}).type("EU").key(kEnter);
  script.expect_text(kListRow + 1, kListCol, "EU").key(kCtrlEsc);  // the new record shows: the list waits
  run(t);
  EXPECT_EQ(names(), names_of({1, 2}));
}

TEST_F(BrowseTable, ViewOnlyTableOnAnEmptyFileClosesAtOnce) {
  run(country_table(p));
  EXPECT_TRUE(names().empty());
}

TEST_F(BrowseTable, LookupStartsAtTheBuffersRecordAndReturnsTheChoice) {
  struct Case {
    const char* name;
    const char* start;  // the record made current, or a key value with no current record
    bool current;
    std::vector<int> keys;
    std::vector<std::string> page;
    int bar;
    int16_t action;
    const char* chosen;
  };
  const std::vector<Case> cases = {
      {"Enter chooses", "Country 04", true, {kDown, kEnter}, names_of({4, 5, 6, 7, 8}), 1, 0, "Country 05"},
      {"from a key value", "Country 1", false, {kEnter}, names_of({8, 9, 10, 11, 12}), 3, 0, "Country 10"},
      {"Esc chooses nothing", "Country 04", true, {kEsc}, names_of({4, 5, 6, 7, 8}), 1, 4, nullptr},
      {"Ctrl-Esc chooses nothing", "Country 04", true, {kCtrlEsc}, names_of({4, 5, 6, 7, 8}), 1, 4, nullptr},
      {"Ctrl-Enter opens the form", "Country 04", true, {kCtrlEnter, kCtrlEsc, kCtrlEsc}, names_of({4, 5, 6, 7, 8}), 1, 4, nullptr},
  };
  add_countries(12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.COU.clear();
    p.COU.COUNTRY = c.start;
    if (c.current) p.COU.read(p.COU.COUNTRY_KY);
    else p.COU.read(0);
    p.ACTION = 4;
    expect_page(c.page, c.bar);
    for (int k : c.keys) script.key(k);
    run(table());
    EXPECT_EQ(p.ACTION, c.action);
    if (c.chosen) {
      EXPECT_EQ(text::clip(p.COU.COUNTRY), c.chosen);
    }
  }
}

TEST_F(BrowseTable, ExtraKeyGetsTheHighlightedRecordAndTheSamePageShowsWhatItChanged) {
  add_countries(6);
  Table t = table();
  std::string seen;
  int total = 0;
  t.keys = {{F(2), [&](Program& q) {
               seen = text::clip(q.COU.COUNTRY);
               q.COU.DIVISION = 99;
               q.COU.put();
               ++total;
             }}};
  t.displays = {{16, 4, 10, [&] { return "total " + std::to_string(total); }}};
  script.expect_text(19, 15, "total 0").keys({kDown, kDown, F(2)});
  expect_page(names_of({1, 2, 3, 4, 5}), 3);
  script.expect_text(kListRow + 2, kListCol + 26, " 99").expect_text(19, 15, "total 1").key(kCtrlEsc);
  run(t);
  EXPECT_EQ(seen, "Country 03");
}

}  // namespace
}  // namespace talvex::engines::testing
