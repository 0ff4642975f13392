// The logbook tables over real files: the order and search of each table, the number a new
// contact gets, the country view, and F4 (their screens are in the screen goldens).
#include "logbook/procedures.h"
#include "logbook/tables.h"
#include "runtime/files/changes.h"
#include "runtime/pgstore/connection.h"
#include "runtime/pgstore/server.h"
#include "tests/logbook/fixture.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/screen_dump.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;
using logbook::LogOrder;

constexpr uint8_t kBarAttr = 0x70;

class LogbookTables : public LogbookTest {
 protected:
  // The QSO numbers the list rows show, top down, and the row of the bar: what and the check.
  static std::pair<std::string, std::function<bool(const console::ScreenImage&)>> page(std::vector<int> qsos, int bar) {
    std::string what = "rows";
    for (int q : qsos) what += " " + std::to_string(q);
    what += ", bar on row " + std::to_string(bar);
    return {what, [qsos, bar](const console::ScreenImage& s) {
              for (int r = 0; r < 11; ++r) {
                std::string want = r < static_cast<int>(qsos.size()) ? text::format_number(qsos[static_cast<size_t>(r)], {.digits = 7, .zeros = true})
                                                                     : std::string(7, ' ');
                if (s.text(9 + r, 3, 7) != want || (s.at(9 + r, 3).attr == kBarAttr) != (r + 1 == bar)) return false;
              }
              return true;
            }};
  }
  void expect_page(std::vector<int> qsos, int bar) {
    auto [what, holds] = page(std::move(qsos), bar);
    script.check(what, holds);
  }

  // Five contacts in three countries whose callsign and operator orders differ from their numbers.
  void add_five() {
    add_contact({.qso_id = 1, .callsign = "19AT100", .operator_name = "Johansen Per", .cou_id = 2});
    add_contact({.qso_id = 2, .callsign = "21AT200", .operator_name = "Johansen Anne", .cou_id = 1});
    add_contact({.qso_id = 3, .callsign = "DL1ABC", .operator_name = "Berg", .cou_id = 2});
    add_contact({.qso_id = 4, .callsign = "13RC01", .operator_name = "Zeta", .cou_id = 3});
    add_contact({.qso_id = 5, .callsign = "dl1abc", .operator_name = "berg", .cou_id = 2});
  }
};

void run(data::Program& p, LogOrder order) {
  if (order == LogOrder::ByCountry) p.COU.ID = 2;  // the country the caller leaves in the buffer
  engines::run_table(p, logbook::logbook_table(p, order));
}

TEST_F(LogbookTables, OrderOfEachTable) {
  const std::pair<LogOrder, std::vector<int>> cases[] = {
      {LogOrder::ByQsoId, {1, 2, 3, 4, 5}},
      // Digits before letters; the same callsign in either case by QSO number.
      {LogOrder::ByCallsign, {4, 1, 2, 3, 5}},
      // "Johansen Anne" and "Johansen Per" show the same 8 characters and sort by the rest.
      {LogOrder::ByOperator, {3, 5, 2, 1, 4}},
      // Country 2 only.
      {LogOrder::ByCountry, {1, 3, 5}},
  };
  add_five();
  for (const auto& [order, qsos] : cases) {
    expect_page(qsos, 1);
    script.key(kCtrlEsc);
    run(p, order);
    EXPECT_TRUE(script.done()) << "order " << static_cast<int>(order) << ": " << script.remaining();
  }
}

// Fewer than 11 contacts follow the one found, so the page is the last one, the bar on it.
TEST_F(LogbookTables, SearchFindsTheFirstAtOrAfterTheTypedText) {
  struct Case {
    const char* name;
    LogOrder order;
    const char* typed;
    int col;
    const char* shown;
    std::vector<int> page;
    int bar;
  };
  const Case cases[] = {
      {"QsoIdAsSevenDigits", LogOrder::ByQsoId, "4", 21, "0000004", {1, 2, 3, 4, 5}, 4},
      {"QsoIdBeyondTheLast", LogOrder::ByQsoId, "12", 21, "0000012", {1, 2, 3, 4, 5}, 5},
      {"CallsignAtOrAfter20", LogOrder::ByCallsign, "20", 23, "20", {4, 1, 2, 3, 5}, 3},
      {"OperatorByTheWholeName", LogOrder::ByOperator, "johansen p", 23, "johansen p", {3, 5, 2, 1, 4}, 4},
      {"QsoIdWithinTheCountry", LogOrder::ByCountry, "4", 21, "0000004", {1, 3, 5}, 3},
      {"BeyondTheCountrysLast", LogOrder::ByCountry, "9", 21, "0000009", {1, 3, 5}, 3},
  };
  add_five();
  for (const Case& c : cases) {
    script.type(c.typed).expect_text(6, c.col, c.shown).wait(60);
    expect_page(c.page, c.bar);
    script.key(kCtrlEsc);
    run(p, c.order);
    EXPECT_TRUE(script.done()) << c.name << ": " << script.remaining();
  }
}

// Twelve operators alike in the 8 characters shown, numbered against their name order: the page
// finds its last row again by the whole name, so Down brings the 12th and PgUp the first page.
TEST_F(LogbookTables, OperatorTablePagesByTheWholeName) {
  for (int q = 1; q <= 12; ++q)
    add_contact({.qso_id = q, .operator_name = "Johansen " + std::string(1, static_cast<char>('M' - q))});
  std::vector<int> first{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, last{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  expect_page(first, 1);
  script.key(kEnd).key(kDown).wait(60);
  expect_page(last, 11);
  script.key(kPgUp).wait(60);
  expect_page(first, 11);
  script.key(kCtrlEsc);
  TBLLOG3(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

// A new contact's number is the highest through LOG:QSOID_KY + 1 whatever the table's order: the
// form (a stand-in here) gets it in the buffer with ACTION 1.
struct NumberingCase {
  const char* name;
  LogOrder order;
  std::vector<int> qsos;  // in the logbook before
  int removed;            // then deleted (0: none)
  int proposed;
};

const NumberingCase kNumbering[] = {
    {"FirstInAnEmptyLogbook", LogOrder::ByQsoId, {}, 0, 1},
    {"AfterTheHighest", LogOrder::ByQsoId, {1, 2, 3}, 0, 4},
    {"DeletedHighestReused", LogOrder::ByQsoId, {1, 2, 3}, 3, 3},
    {"GapOfADeletedOneKept", LogOrder::ByQsoId, {1, 2, 3}, 2, 4},
    // The highest number has the first callsign and operator.
    {"FromTheCallsignTable", LogOrder::ByCallsign, {1, 9, 5}, 0, 10},
    {"FromTheOperatorTable", LogOrder::ByOperator, {1, 9, 5}, 0, 10},
};

void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.name; }

class QsoNumbering : public LogbookTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(QsoNumbering, NewContactGetsTheNextQsoNumber) {
  const NumberingCase& c = GetParam();
  for (int q : c.qsos) {
    std::string name = q == 9 ? "AAA" : "ZZ" + std::to_string(q);
    add_contact({.qso_id = q, .callsign = name, .operator_name = name});
  }
  if (c.removed && read_contact(c.removed)) p.LOG.remove();
  int seen = -1;
  engines::Table t = logbook::logbook_table(p, c.order);
  t.update = [&seen](data::Program& p) {
    seen = p.ACTION == data::ADD ? p.LOG.QSO_ID : -1;
    p.LOG.CALLSIGN = "NEW";
    p.LOG.add();
    p.ACTION = data::DONE;
  };
  if (!c.qsos.empty()) script.key(kIns).wait(60);  // an empty logbook opens the form by itself
  script.key(kCtrlEsc);
  engines::run_table(p, t);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(seen, c.proposed);
  EXPECT_TRUE(read_contact(c.proposed));
}

INSTANTIATE_TEST_SUITE_P(Logbook, QsoNumbering, ::testing::ValuesIn(kNumbering),
                         [](const auto& info) { return std::string(info.param.name); });

// The contacts of country 2 (QSOs 3 to 14) between those of countries 1 and 3: 11 shown, Down
// on the bottom row brings the 12th and then nothing more; a search beyond the country's last
// contact finds that one; Ins, Del and Enter do nothing.
TEST_F(LogbookTables, CountryTableShowsOnlyItsCountry) {
  for (int q = 1; q <= 16; ++q) add_contact({.qso_id = q, .cou_id = q <= 2 ? 1 : q <= 14 ? 2 : 3});
  std::vector<int> first{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, last{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  p.COU.ID = 2;
  p.LOG.COU_ID = 3;  // the table takes its country from COU:ID
  expect_page(first, 1);
  script.key(kEnd).key(kDown).wait(60);
  expect_page(last, 11);
  script.key(kDown).wait(60);
  expect_page(last, 11);
  script.key(kCtrlPgUp).wait(60).type("15").wait(60);
  expect_page(last, 11);
  for (int key : {kIns, kDel, kEnter}) script.key(key).wait(60);
  expect_page(last, 11);
  script.key(kCtrlEsc);
  TBLLOG4(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

TEST_F(LogbookTables, CountryWithoutContactsClosesAtOnce) {
  add_contact({.qso_id = 1, .cou_id = 1});
  p.COU.ID = 7;
  p.ACTION = data::CHANGE;
  TBLLOG4(p);  // with no key scripted: it never waits
  EXPECT_EQ(p.ACTION, data::CHANGE);
}

// F4 opens the print menu with the highlighted contact in the buffer.
TEST_F(LogbookTables, ReportMenuGetsTheHighlightedContact) {
  add_five();
  script.key(kDown).key(F(4));
  script.check("QSO 2 in the buffer", [this](const console::ScreenImage&) { return p.LOG.QSO_ID == 2; });
  script.expect_text(20, 37, "<MNURPT>").key(kEsc);
  expect_page({1, 2, 3, 4, 5}, 2);
  script.key(kCtrlEsc);
  TBLLOG1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

// Two positions on one shared log: this one (p, the scripted console) and B, another session's
// files on the same database.
class SharedLogbookTables : public LogbookTables {
 protected:
  void SetUp() override {
    TALVEX_PG_CLUSTER(cluster);
    std::string conninfo = cluster->fresh_database();
    pgstore::use_server(p.FILES, conninfo);
    open_files();
    pgstore::use_server(b.FILES, conninfo);
    for (files::RecordFile* f : {static_cast<files::RecordFile*>(&b.LOG), static_cast<files::RecordFile*>(&b.COU)}) {
      f->open();
      ASSERT_EQ(f->error_code(), 0) << f->error_text();
    }
  }

  // A step of the script: B writes, the moment the table next asks for a key.
  void at_b(std::string what, std::function<void()> write) {
    script.check("B: " + what, [write = std::move(write)](const console::ScreenImage&) {
      write();
      return true;
    });
  }
  void b_add(int qso, const std::string& callsign) {
    b.LOG.clear();
    b.LOG.QSO_ID = qso;
    b.LOG.CALLSIGN = callsign;
    b.LOG.add();
    ASSERT_EQ(b.LOG.error_code(), 0) << b.LOG.error_text();
  }
  void b_read(int qso) {
    b.LOG.clear();
    b.LOG.QSO_ID = qso;
    b.LOG.read(b.LOG.QSOID_KY);
    ASSERT_EQ(b.LOG.error_code(), 0) << b.LOG.error_text();
  }
  // The script waits, giving no key, until the list shows these QSO numbers and the bar.
  void until_page(std::vector<int> qsos, int bar) {
    auto [what, holds] = page(std::move(qsos), bar);
    script.until(what, holds);
  }
  uint64_t heard(const char* file) { return p.FILES.changes()->generation(file); }

  talvex::testing::TempStation station_b;
  data::DataFiles b{station_b.root()};
};

// A table waiting at this position shows what B writes, by itself: the bar stays on its contact
// (on its row when the contact is gone, on the last one when the page shrank past it), and the
// screens presented meanwhile show the page before or after, never one half drawn.
TEST_F(SharedLogbookTables, ATableShowsWhatAnotherPositionWrites) {
  for (int q : {2, 3, 4}) add_contact({.qso_id = q, .callsign = "LA" + std::to_string(q)});
  size_t mark = 0;
  script.key(kDown);
  expect_page({2, 3, 4}, 2);
  at_b("adds 1", [&] {
    mark = script.presented.size();
    b_add(1, "LA1");
  });
  until_page({1, 2, 3, 4}, 3);
  script.check("no screen between the pages", [&](const console::ScreenImage&) {
    auto before = page({2, 3, 4}, 2).second, after = page({1, 2, 3, 4}, 3).second;
    for (size_t i = mark; i < script.presented.size(); ++i)
      if (!before(script.presented[i]) && !after(script.presented[i])) return false;
    return true;
  });
  at_b("changes 3", [&] {
    b_read(3);
    b.LOG.CALLSIGN = "LA3NEW";
    b.LOG.put();
  });
  script.until("LA3NEW on row 11", [](const console::ScreenImage& s) {
    return s.text(11, 1, 80).find("LA3NEW") != std::string::npos;
  });
  expect_page({1, 2, 3, 4}, 3);
  at_b("deletes 3", [&] {
    b_read(3);
    b.LOG.remove();
  });
  until_page({1, 2, 4}, 3);
  at_b("deletes 2 and 4", [&] {
    for (int q : {2, 4}) {
      b_read(q);
      b.LOG.remove();
    }
  });
  until_page({1}, 1);
  script.key(kCtrlEsc);
  TBLLOG1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

// The operator typing a search keeps the text and the cursor when the page is read again.
TEST_F(SharedLogbookTables, TheSearchTypedStays) {
  for (int q : {1, 2, 3}) add_contact({.qso_id = q});
  console::ScreenImage typed;
  script.type("2").wait(60).expect_text(6, 21, "0000002");
  expect_page({1, 2, 3}, 2);
  at_b("adds 4", [&] {
    typed = script.screen();
    b_add(4, "LA4");
  });
  until_page({1, 2, 3, 4}, 2);
  script.expect_text(6, 21, "0000002");
  script.check("the cursor where it was", [&](const console::ScreenImage& s) {
    return s.cursor_visible == typed.cursor_visible && s.cursor_row == typed.cursor_row && s.cursor_col == typed.cursor_col;
  });
  script.key(kCtrlEsc);
  TBLLOG1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

// A form over the table does not change under the operator's hands; the table shows the write
// once the form is left.
TEST_F(SharedLogbookTables, AFormOverTheTableStaysAsItIs) {
  for (int q : {1, 2}) add_contact({.qso_id = q});
  console::ScreenImage form;
  uint64_t before = 0;
  script.key(kEnter).wait(100);
  at_b("adds 3 under the form", [&] {
    form = script.screen();
    before = heard("LOGBOOK");
    b_add(3, "LA3");
  });
  script.until("heard", [&](const console::ScreenImage&) { return heard("LOGBOOK") > before; });
  script.check("the form as it was", [&](const console::ScreenImage& s) { return s.cells == form.cells; });
  script.key(kCtrlEsc);
  until_page({1, 2, 3}, 1);
  script.key(kCtrlEsc);
  TBLLOG1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

// A write to another file reads nothing: the logbook table stays as it was drawn.
TEST_F(SharedLogbookTables, AWriteToAnotherFileReadsNothing) {
  add_contact({.qso_id = 1});
  uint64_t before = 0, trips = 0;
  expect_page({1}, 1);
  at_b("adds a country", [&] {
    before = heard("COUNTRY");
    b.COU.clear();
    b.COU.ID = 9;
    b.COU.COUNTRY = "Norway";
    b.COU.add();
    trips = pgstore::round_trips();
  });
  script.until("heard", [&](const console::ScreenImage&) { return heard("COUNTRY") > before; });
  script.check("no round trip", [&](const console::ScreenImage&) { return pgstore::round_trips() == trips; });
  script.key(kCtrlEsc);
  TBLLOG1(p);
  EXPECT_TRUE(script.done()) << script.remaining();
}

}  // namespace
}  // namespace talvex::testing