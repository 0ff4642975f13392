// The memo sheet RPTMEM: line 1 always, then every line up to the last that holds text.
#include <string>
#include <vector>

#include "printing/procedures.h"
#include "tests/printing/printouts_fixture.h"

namespace talvex::testing {
namespace {

class MemoSheet : public PrintoutTest {};

TEST_F(MemoSheet, TheFixtureContactPrintsItsGoldenBytes) {
  load_contact();
  RPTMEM(p);
  expect_golden("memo.bin", printed("MEMO.TXT"));
}

struct MemoCase {
  const char* name;
  std::vector<int> lines_with_text;  // numbered 1..18
  int printed_lines;
};

const MemoCase kMemos[] = {
    {"AllBlankPrintsLine1", {}, 1},
    {"OnlyLine1", {1}, 1},
    {"Lines1And5PrintFive", {1, 5}, 5},
    {"OnlyLine18PrintsAll", {18}, 18},
    {"Line2Alone", {2}, 2},
};

class MemoLines : public MemoSheet, public ::testing::WithParamInterface<MemoCase> {};

// Each printed line is two blanks and the memo line's 51 characters; the sheet ends with the two
// closing CRs and the footer's, and no form feed.
TEST_P(MemoLines, PrintUpToTheLastLineWithText) {
  load_contact();
  std::vector<std::string> lines(18, std::string(51, ' '));
  for (int n : GetParam().lines_with_text) lines[static_cast<size_t>(n - 1)] = text::fit("Line " + std::to_string(n), 51);
  std::string memo;
  for (const std::string& line : lines) memo += line;
  p.LOG.MEMO = memo;
  RPTMEM(p);
  std::string expected = "\r\r";
  for (int n = 0; n < GetParam().printed_lines; ++n) expected += "\r  " + lines[static_cast<size_t>(n)] + "\n";
  EXPECT_EQ(printed("MEMO.TXT"), expected + "\r\r\r\r");
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoLines, ::testing::ValuesIn(kMemos),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvex::testing
