// The report engine: sections from their pictures, the report's operations with the page and line
// numbers, page breaks and the footer's fill, and the printout skeleton around them.
#include "engines/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/files/error.h"
#include "runtime/printer/printer.h"
#include "runtime/text/datetime.h"
#include "runtime/text/strings.h"
#include "tests/printing/fixture.h"

namespace talvex::testing {
namespace {

using engines::put;
using engines::put_date;
using engines::put_number;
using engines::put_text;
using engines::put_time;
using engines::Section;

TEST(ReportSection, PictureLinesBecomeCrTextLf) {
  struct Case {
    const char* name;
    Section section;
    std::string image;
    int lines;
  };
  const Case cases[] = {
      {"no lines: a lone CR", Section({}), "\r", 0},
      {"text lines and an empty line", Section({"ab", "", "c"}), "\rab\n\n\rc\n", 3},
      {"control tokens are single bytes", Section({"{SI}x{DC2}{SO}y{DC4}"}), "\r\x0Fx\x12\x0Ey\x14\n", 1},
      {"box characters as they are, for the device to encode", Section({"┌─┐│└┘├┤┬┴┼"}), "\r┌─┐│└┘├┤┬┴┼\n", 1},
      {"bytes after the last line", Section({""}, {}, "{FF}"), "\n\x0C", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.section.format(), c.image);
    EXPECT_EQ(c.section.lines(), c.lines);
  }
}

TEST(ReportSection, FieldsAreFormattedIntoTheirRuns) {
  std::string text = "LONGER THAN THE FIELD";
  int32_t date = text::day_number({1995, 3, 5}), no_date = 0, time = 0, qso = 42;
  int32_t nine_five = (9 * 60 + 5) * 6000 + 1;
  int16_t count = 7;
  int32_t frequency = 7000;
  Section s({"[aaaa] [bbbbbbbbbb] [cccccccc] [dddddddddd] [eeeee] [fffff] [ggggggg] [hhh] [iiiiii] [j]"},
            {put_text('a', 4, text), put_date('b', date, text::DatePicture::YYYY_MM_DD),
             put_date('c', no_date, text::DatePicture::YY_MM_DD),
             put_date('d', date, text::DatePicture::DD_MM_YYYY), put_time('e', time, text::TimePicture::H_MM),
             put_time('f', nine_five, text::TimePicture::H_MM), put_number('g', qso, engines::kQsoNumber),
             put_number('h', count, {.digits = 3}), put_number('i', frequency, engines::kFrequency),
             put('j', 1, [] { return std::string(); })});
  EXPECT_EQ(s.format(), "\r[LONG] [1995/03/05] [  /  /  ] [ 5/03/1995] [  :  ] [ 9:05] [0000042] [  7] [ 7.000] [ ]\n");
  text = "AB";
  EXPECT_EQ(s.format().substr(1, 6), "[AB  ]");  // values are read each time the section prints
}

TEST(ReportSection, AFieldMustStandOnceInThePicture) {
  std::string v;
  EXPECT_THROW(Section({"aaa"}, {put_text('a', 4, v)}), std::logic_error);
  EXPECT_THROW(Section({"aaa aaa"}, {put_text('a', 3, v)}), std::logic_error);
  EXPECT_NO_THROW(Section({"a aaa"}, {put_text('a', 3, v)}));  // a lone letter of the text is no run
}

// The operations over a file device, in a station of their own.
class ReportOperations : public PrintingTest {
 protected:
  data::Text<30> device = "OUT.TXT";  // as MEM.RPT_DEVICE
  int16_t page = -1, line = -1;
  std::string detail_text;
  Section header{{"", "Page PPP"}, {put_number('P', page, {.digits = 3})}};
  Section footer{{"F"}};
  Section detail{{"dd"}, {put_text('d', 2, detail_text)}};

  engines::Report report(int page_length) {
    return {.device = &device, .page_length = page_length, .header = header, .footer = footer,
            .page = &page, .line = &line};
  }
};

TEST_F(ReportOperations, PagesBreakBeforeTheDetailThatWouldOverrunThem) {
  engines::Report r = report(3);
  std::vector<std::pair<int, int>> numbers;  // page and line after each detail
  {
    printer::Printers printers({.station = station.root()});
    engines::ReportRun run(p, r, printers);
    run.open();
    EXPECT_EQ(page, 1);
    EXPECT_EQ(line, 3);  // after the two header lines
    for (const char* d : {"d1", "d2", "d3", "d4"}) {
      detail_text = d;
      run.detail(detail);
      numbers.push_back({page, line});
    }
    run.detail(Section({}));  // no lines: no break, the line number stays
    numbers.push_back({page, line});
    run.close();
  }
  EXPECT_EQ(numbers, (std::vector<std::pair<int, int>>{{1, 4}, {1, 5}, {1, 6}, {2, 4}, {2, 4}}));
  EXPECT_EQ(line, 7);  // the footer, filled down to the page length, and its line
  EXPECT_EQ(printed("OUT.TXT"),
            "\n\rPage   1\n\rd1\n\rd2\n\rd3\n"  // a full page: the footer without fill
            "\r\rF\n"
            "\n\rPage   2\n\rd4\n\r"             // the lone CR
            "\r\n\n\rF\n");                      // two line feeds fill the page
}

TEST_F(ReportOperations, ADetailOpensTheReportAndClosingTwiceDoesNothing) {
  engines::Report r = report(0);
  printer::Printers printers({.station = station.root()});
  engines::ReportRun run(p, r, printers);
  EXPECT_FALSE(run.is_open());
  detail_text = "xy";
  run.detail(detail);
  EXPECT_TRUE(run.is_open());
  run.close();
  run.close();
  EXPECT_FALSE(run.is_open());
  printers.finish();  // the file takes its place when the printout ends
  EXPECT_EQ(printed("OUT.TXT"), "\n\rPage   1\n\rxy\n\r\rF\n");  // no paging: no fill
  EXPECT_EQ(page, 1);
  EXPECT_EQ(line, 5);
}

TEST_F(ReportOperations, ADeviceThatCannotBeOpenedSetsTheErrorCode) {
  StandInLp lp;
  device = "NODIR\\OUT.TXT";
  engines::Report r = report(0);
  {
    printer::Printers printers({.station = station.root()});
    engines::ReportRun run(p, r, printers);
    run.open();
    EXPECT_EQ(p.FILES.error_code(), files::PATH_NOT_FOUND);
  }
  EXPECT_EQ(lp.input(), "\n\rPage   1\n\r\rF\n");  // closed when the run ended
}

// The skeleton around a printout: the first CR, the append prefix added and taken off again, the
// signals, and a failed write told once.
class Skeleton : public PrintingTest {
 protected:
  data::Text<63> setting = "CARD.TXT";  // as SYS.RPT_QSL
  std::vector<std::string> signals;
  Section body{{"body"}};

  engines::Printout printout(std::function<bool(data::Program&)> precondition = {}) {
    return {.setting = &setting,
            .precondition = std::move(precondition),
            .prepare = [this](data::Program& q) { signals.push_back("prepare " + q.MEM.RPT_DEVICE); },
            .report = {.header = Section({}), .footer = Section({})},
            .print = [this](data::Program& q, engines::ReportRun& run) {
              signals.push_back("print " + q.MEM.RPT_DEVICE);
              run.detail(body);
            }};
  }
  void run(const engines::Printout& printout) {
    engines::run_report(p, printout,
                        {.morse = [this](data::Program&, std::string_view c) { signals.push_back(std::string(c)); },
                         .message = [this](data::Program&, std::string_view m) { signals.push_back(std::string(m)); }});
  }
  static std::string padded(const std::string& s) { return text::fit(s, 30); }
};

TEST_F(Skeleton, APrintoutReplacesTheFileAndStartsWithTwoCr) {
  put_file("CARD.TXT", "an older card");
  run(printout());
  run(printout());
  // CR (the start), CR (header), the body, CR (starting the footer), CR (the footer).
  EXPECT_EQ(printed("CARD.TXT"), "\r\r\rbody\n\r\r");
  EXPECT_EQ(signals, (std::vector<std::string>{"R", "prepare " + padded("CARD.TXT"), "print " + padded("+CARD.TXT"),
                                               "R", "prepare " + padded("CARD.TXT"), "print " + padded("+CARD.TXT")}));
  EXPECT_EQ(p.MEM.RPT_DEVICE, padded("CARD.TXT"));
  EXPECT_EQ(p.MEM.RPT_PAGE, 1);
  EXPECT_EQ(setting, "CARD.TXT");
}

TEST_F(Skeleton, TheAppendPrefixAppendsAndStays) {
  setting = "+CARD.TXT";
  put_file("CARD.TXT", "old");
  run(printout());
  run(printout());
  EXPECT_EQ(printed("CARD.TXT"), "old\r\r\rbody\n\r\r\r\r\rbody\n\r\r");
  EXPECT_EQ(p.MEM.RPT_DEVICE, padded("+CARD.TXT"));
  EXPECT_EQ(setting, "+CARD.TXT");
}

TEST_F(Skeleton, ARefusedPrintoutPrintsNothing) {
  run(printout([](data::Program&) { return false; }));
  EXPECT_FALSE(exists("CARD.TXT"));
  EXPECT_TRUE(signals.empty());
}

TEST_F(Skeleton, ABlankDeviceIsOneJobOnTheStandardPrinter) {
  StandInLp lp;
  setting = "";
  run(printout());
  EXPECT_EQ(lp.args(), "-o raw\n");
  EXPECT_EQ(lp.input(), "\r\r\rbody\n\r\r");
  EXPECT_EQ(p.MEM.RPT_DEVICE, padded(""));
}

// A device that cannot be opened still prints, on the standard printer, and the operator is told
// where the printout went: the print queue, or the file of a machine without one.
TEST_F(Skeleton, ADeviceThatCannotBeOpenedSaysWhereThePrintoutWent) {
  setting = "NODIR\\CARD.TXT";
  {
    StandInLp lp;
    run(printout());
    EXPECT_EQ(lp.input(), "\r\r\rbody\n\r\r");
  }
  EXPECT_EQ(signals.back(), "WARNING: NODIR\\CARD.TXT could not be opened (PATH NOT FOUND); printed to the print queue.");
  NoPrintSystem no_lp;
  run(printout());
  EXPECT_EQ(signals.back(), "WARNING: NODIR\\CARD.TXT could not be opened (PATH NOT FOUND); printed to PRINTER.TXT.");
  EXPECT_EQ(printed("PRINTER.TXT"), "\r\r\rbody\n\r\r");
}

TEST_F(Skeleton, AFailedWriteIsToldOnceNamingTheDevice) {
  setting = "/dev/full";
  run(printout());
  EXPECT_EQ(signals.back(), "ERROR: Printing to /dev/full failed: DISK FULL!");
  EXPECT_EQ(std::count_if(signals.begin(), signals.end(), [](const std::string& s) { return s.starts_with("ERROR"); }), 1);
}

}  // namespace
}  // namespace talvex::testing
