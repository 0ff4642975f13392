// The logbook listing: RPTLOG's pages for a range of dates (the golden three pages, the page
// breaks at 0, 50 and 51 contacts, the contacts the range takes, a country deleted, the dates
// not set), the keyboard while it prints, and the range form UPDRPTLOG.
#include <cctype>
#include <string>
#include <vector>

#include "printing/listing.h"
#include "printing/procedures.h"
#include "tests/printing/printouts_fixture.h"

namespace talvex::testing {
namespace {

using namespace talvex::keys;

constexpr int kPageLines = 65;
constexpr int kHeaderLines = 10;
const int32_t kJanuary1 = text::day_number({2024, 1, 1});

class Listing : public PrintoutTest {
 protected:
  void SetUp() override {
    PrintoutTest::SetUp();
    add_country(1, "Norway", 26, "EU");
    add_country(2, "Federal Republic of Germany", 13, "EU");
  }

  // count contacts numbered from first_id, two a day from date on, each with its own callsign,
  // operator, times, frequency and reports; every seventh of a country since deleted (99), every
  // third without QSL dates.
  void add_contacts(int count, int32_t date, int first_id = 1) {
    p.LOG.begin();
    for (int i = 0; i < count; ++i) {
      int id = first_id + i;
      data::LogRecord& c = p.LOG;
      p.LOG.clear();
      c.QSO_ID = id;
      c.MYCALL = i % 5 ? "LA9XYZ" : "LA9XYZ/P";
      c.DATE = date + i / 2;
      c.START_TIME = text::time_value(i % 24, (7 * i) % 60);
      c.END_TIME = c.START_TIME + 12 * text::kTimePerHour / 60;
      c.FREQUENCY = 26965 + 10 * (i % 40);
      c.MODE = i % 2 ? "USB" : "FM";
      c.TX_RST = std::to_string(59 - i % 3);
      c.RX_RST = std::to_string(57 + i % 3);
      c.CALLSIGN = std::to_string(1 + i % 30) + "AT" + std::to_string(100 + id);
      c.OPERATOR = "Operator " + std::to_string(id) + " of the log";
      c.COU_ID = static_cast<int16_t>(id % 7 == 0 ? 99 : 1 + id % 2);
      c.QSL = id % 4 ? "Yes" : "No";
      if (id % 3 != 0) c.TX_QSL = date + 3, c.RX_QSL = date + 20;
      store(p.LOG);
    }
    p.LOG.commit();
  }
  void print(int32_t from, int32_t to) {
    p.MEM.FROM_DATE = from;
    p.MEM.TO_DATE = to;
    RPTLOG(p);
  }
  // The printed lines (between LF), the CR that starts each taken off.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::string bytes = printed("LOGBOOK.TXT");
    for (size_t at = 0, end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = bytes.substr(at, end - at);
      line.erase(0, line.find_first_not_of('\r'));
      out.push_back(line);
    }
    return out;
  }
  // The QSO numbers of the detail lines, in the order printed.
  std::vector<int> listed() {
    std::vector<int> out;
    for (const std::string& line : lines())
      if (line.size() == 134 && std::isdigit(static_cast<unsigned char>(line[0]))) out.push_back(std::stoi(line.substr(0, 7)));
    return out;
  }
};

// Three pages: 105 contacts of the range, and one on each side of it that is not listed.
TEST_F(Listing, ThreePagesPrintTheirGoldenBytes) {
  add_contact({.qso_id = 900, .callsign = "BEFORE", .date = kJanuary1 - 1});
  add_contacts(105, kJanuary1);
  add_contact({.qso_id = 901, .callsign = "AFTER", .date = kJanuary1 + 60});
  print(kJanuary1, kJanuary1 + 52);
  expect_golden("listing.bin", printed("LOGBOOK.TXT"));
  EXPECT_EQ(p.MEM.RPT_PAGE, 3);
}

struct PagesCase {
  int contacts;
  int pages;
  std::vector<int> first_on_page;  // the QSO number on the first body line of each page; 0: none
  int closing_line;                // the index of the single-blank closing line
};

class ListingPages : public Listing, public ::testing::WithParamInterface<PagesCase> {};

// Each page is 65 lines: the header, 50 body lines padded with empty lines, the footer. The
// closing line after the last contact needs a page of its own when 50 have filled one.
TEST_P(ListingPages, BreakAfter50Lines) {
  const PagesCase& c = GetParam();
  add_contacts(c.contacts, kJanuary1);
  print(kJanuary1, kJanuary1 + 100);
  std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), static_cast<size_t>(kPageLines * c.pages));
  for (int page = 0; page < c.pages; ++page) {
    const std::string& title = l[static_cast<size_t>(page * kPageLines + 5)];
    EXPECT_EQ(title.substr(title.size() - 9), "Page:   " + std::to_string(page + 1)) << page;
    const std::string& first = l[static_cast<size_t>(page * kPageLines + kHeaderLines)];
    int want = c.first_on_page[static_cast<size_t>(page)];
    EXPECT_EQ(want ? std::stoi(first.substr(0, 7)) : 0, want) << page;
    EXPECT_EQ(l[static_cast<size_t>((page + 1) * kPageLines - 1)], " \x12") << page;
  }
  EXPECT_EQ(std::count(l.begin(), l.end(), " "), 1) << "one closing line";
  EXPECT_EQ(l[static_cast<size_t>(c.closing_line)], " ");
}

INSTANTIATE_TEST_SUITE_P(Listing, ListingPages,
                         ::testing::Values(PagesCase{0, 1, {0}, kHeaderLines},
                                           PagesCase{50, 2, {1, 0}, kPageLines + kHeaderLines},
                                           PagesCase{51, 2, {1, 51}, kPageLines + kHeaderLines + 1}));

TEST_F(Listing, TheRangeTakesItsEndsAndContactsOfADateInKeyOrder) {
  add_contact({.qso_id = 5, .date = kJanuary1 + 1});
  add_contact({.qso_id = 3, .date = kJanuary1});
  add_contact({.qso_id = 1, .date = kJanuary1 + 3});
  add_contact({.qso_id = 4, .date = kJanuary1 + 1});
  add_contact({.qso_id = 2, .date = kJanuary1 + 2});
  add_contact({.qso_id = 6, .date = kJanuary1 + 4});
  print(kJanuary1 + 1, kJanuary1 + 3);
  EXPECT_EQ(listed(), (std::vector<int>{5, 4, 2, 1}));
  print(kJanuary1 + 2, kJanuary1 + 2);
  EXPECT_EQ(listed(), (std::vector<int>{2}));
}

TEST_F(Listing, ADeletedCountryPrintsBlankWithDivision0AndUnsetDatesTheirSeparators) {
  add_contact({.qso_id = 7, .callsign = "DL1ABC", .operator_name = "A name longer than sixteen", .cou_id = 99,
               .date = kJanuary1, .start_time = text::time_value(9, 5), .frequency = 7000});
  print(kJanuary1, kJanuary1);
  std::string line = lines()[kHeaderLines];
  EXPECT_EQ(line.substr(0, 73), "0000007 2024/01/01  9:05  9:05  7.000 FM  DL1ABC        A name longer th ");
  EXPECT_EQ(line.substr(73, 18), std::string(13, ' ') + "   0 ");
  EXPECT_EQ(line.substr(103, 18), "  /  /     /  /   ");
}

// Ctrl-Esc in the fourth keyboard check: four lines, the footer padding the page, nothing after;
// the contact current before the listing is current again.
TEST_F(Listing, CtrlEscAfterAFewLinesEndsThePageThere) {
  add_contacts(30, kJanuary1, 100);
  load_contact();
  int32_t record = p.LOG.record_number();
  script.wait(3).key(kCtrlEsc);
  print(kJanuary1, kJanuary1 + 100);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(listed(), (std::vector<int>{100, 101, 102, 103}));
  std::vector<std::string> l = lines();
  EXPECT_EQ(l.size(), static_cast<size_t>(kPageLines));
  EXPECT_EQ(std::count(l.begin(), l.end(), " "), 0) << "no closing line";
  EXPECT_EQ(p.LOG.record_number(), record);
  EXPECT_EQ(p.LOG.QSO_ID, 42);
  RPTLBL(p);
  EXPECT_NE(printed("LABEL.TXT").find("13AT101"), std::string::npos);
}

TEST_F(Listing, OtherKeysWhilePrintingAreDropped) {
  add_contacts(5, kJanuary1);
  script.keys({'x', kEnter, kEsc, F(1), kCtrlEnter});
  print(kJanuary1, kJanuary1 + 100);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(listed(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(con.key_waiting(), 0);
}

// --- The range form. Window row r, column c is screen row r + 5, column c + 17.

class RangeForm : public Listing {};

TEST_F(RangeForm, OpensOnTheFirstOfJanuaryToToday) {
  p.MEM.FROM_DATE = p.MEM.TO_DATE = 1;
  p.MEM.MESSAGE = "RECORD WILL BE ADDED!";  // left by an earlier form
  script.expect_text(6, 36, "<UPDRPTLOG>").expect_text(8, 35, "PRINT LOGBOOK").expect_text(9, 27, std::string(30, ' '));
  script.expect_text(12, 31, "From date: 2024/01/01").expect_text(14, 31, "To date..: 2024/06/01");
  script.expect_text(18, 22, "Ctrl-Enter = Accept, Ctrl-Esc = Abort.").key(kCtrlEsc);
  UPDRPTLOG(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_FALSE(exists("LOGBOOK.TXT"));
}

TEST_F(RangeForm, AcceptedPrintsTheRangeTyped) {
  add_contact({.qso_id = 1, .date = text::day_number({2024, 3, 1})});
  add_contact({.qso_id = 2, .date = text::day_number({2024, 5, 20})});
  script.type("2024/03/02").key(kEnter).type("2024/05/20").key(kEnter);
  UPDRPTLOG(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(listed(), std::vector<int>{2});
  EXPECT_EQ(p.ACTION, data::DONE);
}

TEST_F(RangeForm, ToBeforeFromIsRefusedOnTheToDate) {
  const std::string refusal = text::centre("ERROR: To date cannot be earlier than from date!", 76);
  script.type("2024/05/02").key(kEnter).type("2024/05/01").key(kEnter);
  script.expect_text(24, 3, refusal).key(kEsc).expect_cursor(14, 42);
  script.type("2024/05/02").key(kCtrlEnter);
  UPDRPTLOG(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_TRUE(exists("LOGBOOK.TXT"));
}

TEST_F(RangeForm, CtrlEnterOnTheFromDateChecksTheToDateToo) {
  const std::string refusal = text::centre("ERROR: To date cannot be earlier than from date!", 76);
  script.type("2024/12/31").key(kCtrlEnter).expect_text(24, 3, refusal).key(kEsc).key(kCtrlEsc);
  UPDRPTLOG(p);
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_FALSE(exists("LOGBOOK.TXT"));
}

}  // namespace
}  // namespace talvex::testing
