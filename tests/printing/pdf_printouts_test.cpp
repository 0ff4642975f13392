// Every printout to a PDF device: the text of its pages is the text it prints to a file, on the
// page its paper gives it (the card's 140 x 90 mm, the label's 4 x 1.5 inches, the C6 envelope,
// the system paper for the memo sheet and the listing), one page per listing page; the
// envelope's address where the post reads it; a second card appended after the first.
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "printing/listing.h"
#include "printing/procedures.h"
#include "runtime/printer/printer.h"
#include "tests/printing/printouts_fixture.h"
#include "tests/support/pdf_tools.h"

namespace talvex::testing {
namespace {

constexpr double kMm = 72.0 / 25.4;
constexpr PageSize kA4{210 * kMm, 297 * kMm};
constexpr PageSize kLetter{612, 792};
constexpr int kListingPageLines = 65;

// The system paper size for the life of the object.
class PaperSizeSetting {
 public:
  explicit PaperSizeSetting(const char* name) {
    if (const char* old = ::getenv("PAPERSIZE")) old_ = old;
    ::setenv("PAPERSIZE", name, 1);
  }
  ~PaperSizeSetting() { old_.empty() ? ::unsetenv("PAPERSIZE") : ::setenv("PAPERSIZE", old_.c_str(), 1); }

 private:
  std::string old_;
};

// The bytes split into pages after every lines_per_page line feeds (0: one page).
std::vector<std::string> pages_of(const std::string& bytes, int lines_per_page) {
  std::vector<std::string> pages(1);
  int lines = 0;
  for (char c : bytes) {
    pages.back() += c;
    if (c == '\n' && ++lines == lines_per_page) pages.emplace_back(), lines = 0;
  }
  if (printed_text(pages.back(), 1).empty()) pages.pop_back();
  return pages;
}

struct PrintoutCase {
  const char* name;  // the device file is NAME.TXT or NAME.PDF
  data::Text<63> data::SettingsRecord::*device;
  void (*print)(data::Program&);
  PageSize page;
  int pages;
  int lines_per_page;  // of the printed bytes; 0: one page
  double pitch;        // of most of its text: the columns its text is compared in
};
constexpr double kCondensed = printer::kCondensed, kPica = printer::kPica;

const PrintoutCase kPrintouts[] = {
    {"CARD", &data::SettingsRecord::RPT_QSL, RPTQSL, {140 * kMm, 90 * kMm}, 1, 0, kCondensed},
    {"LABEL", &data::SettingsRecord::RPT_LBL, RPTLBL, {4 * 72, 1.5 * 72}, 1, 0, kCondensed},
    {"MEMO", &data::SettingsRecord::RPT_MEM, RPTMEM, kA4, 1, 0, kPica},
    {"ENVELOPE", &data::SettingsRecord::RPT_ENV, RPTENV, {162 * kMm, 114 * kMm}, 1, 0, kPica},
    {"LOG", &data::SettingsRecord::RPT_LOG, RPTLOG, kA4, 3, kListingPageLines, kCondensed},
};

class PdfPrintouts : public PrintoutTest {
 protected:
  void SetUp() override {
    PrintoutTest::SetUp();
    printer::set_pdf_helper(TALVEX_PDF_HELPER);  // as the program finds it where it is installed
    const int32_t january1 = text::day_number({2024, 1, 1});
    for (int i = 0; i < 105; ++i)
      add_contact({.qso_id = 100 + i, .callsign = "DL" + std::to_string(i) + "ABC", .date = january1 + i / 2});
    p.MEM.FROM_DATE = january1;
    p.MEM.TO_DATE = january1 + 60;
    load_contact();
    p.SYS.QSL_INFO1 = "Locator JO59";
  }
  void print_to(const PrintoutCase& c, const std::string& file) {
    p.SYS.*c.device = file;
    c.print(p);
  }
  std::filesystem::path path(const std::string& file) const { return station.root() / file; }

  PaperSizeSetting a4{"a4"};
};

TEST_F(PdfPrintouts, EachPrintoutsPagesHoldItsPrintedTextOnItsPaper) {
  for (const PrintoutCase& c : kPrintouts) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    print_to(c, name + ".TXT");
    print_to(c, name + ".PDF");
    std::vector<std::string> printed_pages = pages_of(printed((name + ".TXT").c_str()), c.lines_per_page);
    std::vector<PageText> pdf_pages = pdf_text(path(name + ".PDF"), c.pitch);
    ASSERT_EQ(printed_pages.size(), static_cast<size_t>(c.pages));
    ASSERT_EQ(pdf_pages.size(), printed_pages.size());
    for (size_t i = 0; i < pdf_pages.size(); ++i) EXPECT_EQ(pdf_pages[i], printed_text(printed_pages[i], c.pitch)) << "page " << i + 1;
    EXPECT_EQ(pdf_page_sizes(path(name + ".PDF")), std::vector<PageSize>(static_cast<size_t>(c.pages), c.page));
  }
}

// The envelope's address stands where the post looks for it: from about half-way across, in the
// lower half (below the stamp corner), at least 15 mm from the right and the bottom edge. The
// longest postal line (a 10-character postal code and a 25-character town) moves the whole
// address left rather than run off the envelope.
TEST_F(PdfPrintouts, TheEnvelopesAddressStandsInTheAddressArea) {
  struct Case {
    const char* postal_code;
    const char* town;
    bool half_way;  // the address starts about half-way across
  };
  const Case cases[] = {{"80331", "Muenchen", true}, {"I-55032 LU", "Castelnuovo di Garfagnana", false}};
  const PrintoutCase& envelope = kPrintouts[3];
  const PageSize page = envelope.page;
  constexpr double kClear = 15 * kMm;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.town);
    p.LOG.POSTAL_CODE = c.postal_code;
    p.LOG.POSTAL_NAME = c.town;
    print_to(envelope, "ENVELOPE.PDF");
    std::vector<PdfWord> words = pdf_words(path("ENVELOPE.PDF"), 1);
    ASSERT_FALSE(words.empty());
    std::string text;
    PdfWord box = words[0];
    for (const PdfWord& w : words) {
      text += (text.empty() ? "" : " ") + w.text;
      box = {"", std::min(box.x_min, w.x_min), std::min(box.y_min, w.y_min), std::max(box.x_max, w.x_max),
             std::max(box.y_max, w.y_max)};
    }
    EXPECT_EQ(text, std::string("Hans Becker Hauptstrasse 5 ") + c.postal_code + " " + c.town + " Bayern Germany");
    EXPECT_GE(box.y_min, page.height / 2) << "in the lower half";
    EXPECT_LE(box.y_max, page.height - kClear);
    EXPECT_LE(box.x_max, page.width - kClear);
    if (c.half_way) {
      EXPECT_NEAR(box.x_min, page.width / 2, 5 * kMm);
    }
    for (const PdfWord& w : words) {
      bool starts_line = std::none_of(words.begin(), words.end(), [&](const PdfWord& o) {
        return std::abs(o.y_min - w.y_min) < 1 && o.x_min < w.x_min;
      });
      if (starts_line) {
        EXPECT_NEAR(w.x_min, box.x_min, 0.5) << w.text << ": every line starts in one column";
      }
    }
  }
}

TEST_F(PdfPrintouts, TheListingTakesTheSystemPaperSize) {
  PaperSizeSetting letter("Letter");
  print_to(kPrintouts[4], "LOG.PDF");
  EXPECT_EQ(pdf_page_sizes(path("LOG.PDF")), std::vector<PageSize>(3, kLetter));
}

TEST_F(PdfPrintouts, APlusAppendsTheSecondCardAfterTheFirst) {
  const PrintoutCase& card = kPrintouts[0];
  print_to(card, "CARD.TXT");
  PageText first = printed_text(printed("CARD.TXT"), kCondensed);
  print_to(card, "+CARDS.PDF");
  ASSERT_EQ(pdf_text(path("CARDS.PDF"), kCondensed), std::vector<PageText>{first}) << "created by the first";
  p.LOG.CALLSIGN = "14XY999";
  print_to(card, "CARD.TXT");
  PageText second = printed_text(printed("CARD.TXT"), kCondensed);
  ASSERT_NE(second, first);
  print_to(card, "+CARDS.PDF");
  EXPECT_EQ(pdf_text(path("CARDS.PDF"), kCondensed), (std::vector<PageText>{first, second}));
  EXPECT_EQ(pdf_page_sizes(path("CARDS.PDF")).size(), 2u);
  print_to(card, "CARDS.PDF");
  EXPECT_EQ(pdf_text(path("CARDS.PDF"), kCondensed), std::vector<PageText>{second}) << "without + the file is replaced";
}

// A PDF prints names beyond code page 437 as they are; the same card to a file has their
// fallbacks, letter for letter in the same columns.
TEST_F(PdfPrintouts, NamesBeyondCodePage437PrintAsTheyAre) {
  p.SYS.OPERATOR = "Bjørn Ødegård";
  p.SYS.QSL_INFO1 = "Łódź Ελλάδα Москва";
  print_to(kPrintouts[0], "CARD.TXT");
  print_to(kPrintouts[0], "CARD.PDF");
  std::vector<PageText> pages = pdf_text(path("CARD.PDF"), kCondensed);
  ASSERT_EQ(pages.size(), 1u);
  PageText on_file = printed_text(printed("CARD.TXT"), kCondensed);
  ASSERT_EQ(pages[0].size(), on_file.size());
  auto line_with = [](const PageText& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  struct Name { const char* in_pdf; const char* on_file; } names[] = {
      {"Operator: Bjørn Ødegård", "Operator: Bjorn Odeg\u00e5rd"}, {"Łódź Ελλάδα Москва", "Lódz Ellada Moskva"}};
  for (const Name& n : names) {
    int line = line_with(pages[0], n.in_pdf);
    EXPECT_GE(line, 0) << n.in_pdf;
    EXPECT_EQ(line, line_with(on_file, n.on_file)) << n.on_file;
  }
}

}  // namespace
}  // namespace talvex::testing
