// The PDF device below the printouts: the printer's head over a byte stream (pitches, double
// width ended by the line, pages by form feed and by line count), lines whose marks keep apart on
// the page, the system paper size, and the file: a PDF of another program refused for appending,
// a directory that does not exist, and a write killed part-way that leaves the old file or the
// new one, never half of one.
#include <cairo-pdf.h>
#include <fcntl.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/files/error.h"
#include "runtime/printer/pdf/page.h"
#include "runtime/printer/pdf/paper.h"
#include "runtime/printer/pdf/render.h"
#include "runtime/printer/printer.h"
#include "tests/support/env_setting.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/print_system.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;
using printer::kCondensed;
using printer::kPica;

// A character as the head printed it: "x@column:line" with column in condensed cells, or its
// width when not one condensed cell ("W@0:0/2p": two pica cells wide).
std::string cell_text(const printer::PrintedCell& c) {
  std::string out;
  text::append_utf8(out, c.ch);
  char buf[64];
  std::snprintf(buf, sizeof buf, "@%g:%d", c.x / kCondensed, c.line);
  out += buf;
  if (std::abs(c.width - kPica) < 1e-9) out += "/p";
  if (std::abs(c.width - 2 * kPica) < 1e-9) out += "/2p";
  if (std::abs(c.width - 2 * kCondensed) < 1e-9) out += "/2c";
  return out;
}

// The pages the head prints of bytes, each given to page_done.
void print_pages(const std::string& bytes, int lines_per_page, const printer::PrintHead::PageDone& page_done) {
  printer::PrintHead head(lines_per_page, page_done);
  printer::PrinterStreamDecoder decoder;
  decoder.feed(bytes, [&](const printer::PrinterStep& s) { head.step(s); });
  head.end();
}

std::vector<std::vector<std::string>> pages_printed(const std::string& bytes, int lines_per_page) {
  std::vector<std::vector<std::string>> pages;
  print_pages(bytes, lines_per_page, [&](const printer::PrintedPage& page) {
    pages.emplace_back();
    for (const printer::PrintedCell& c : page.cells) pages.back().push_back(cell_text(c));
  });
  return pages;
}

// A character whose bytes two feeds split is one character.
TEST(PrinterStream, ACharacterCutBetweenFeedsIsWhole) {
  printer::PrinterStreamDecoder decoder;
  std::u32string got;
  auto collect = [&](const printer::PrinterStep& s) { got += s.ch; };
  decoder.feed("A\xc3", collect);
  decoder.feed("\x98\xe2\x94", collect);
  decoder.feed("\x80", collect);
  EXPECT_EQ(got, U"AØ─");
}

TEST(PdfHead, MovesAsADotMatrixPrinter) {
  using Pages = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    std::string bytes;
    int lines_per_page;
    Pages pages;
  };
  const double pica = kPica / kCondensed;  // a pica cell in condensed cells
  auto at = [](const char* ch, double column, int line, const char* width = "") {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s@%g:%d%s", ch, column, line, width);
    return std::string(buf);
  };
  const Case cases[] = {
      {"pica, blanks only move", "A B", 0, {{at("A", 0, 0, "/p"), at("B", 2 * pica, 0, "/p")}}},
      {"condensed lasts across lines", "\x0f" "A\r\nB\x12" "C", 0,
       {{at("A", 0, 0), at("B", 0, 1), at("C", 1, 1, "/p")}}},
      {"double width ends with the line", "\x0e" "A\r\nB", 0, {{at("A", 0, 0, "/2p"), at("B", 0, 1, "/p")}}},
      {"DC4 ends double width", "\x0f\x0e" "A\x14" "B", 0, {{at("A", 0, 0, "/2c"), at("B", 2, 0)}}},
      {"LF keeps the column, CR returns", "A\nB\rC", 0,
       {{at("A", 0, 0, "/p"), at("B", pica, 1, "/p"), at("C", 0, 1, "/p")}}},
      {"a form feed starts a page at the margin", "A\fB", 0, {{at("A", 0, 0, "/p")}, {at("B", 0, 0, "/p")}}},
      {"a form feed on an empty page feeds it out", "\f\fA", 0, {{}, {}, {at("A", 0, 0, "/p")}}},
      {"nothing after the last form feed: no page", "A\f\r\r\n", 0, {{at("A", 0, 0, "/p")}}},
      {"continuous paper breaks after its lines", "A\n\rB\n\rC", 2, {{at("A", 0, 0, "/p"), at("B", 0, 1, "/p")}, {at("C", 0, 0, "/p")}}},
      {"a printout without characters has a page", "\r\r\n  \r", 0, {{}}},
      {"characters as they are, beyond code page 437 too", "─Ø\x01", 0,
       {{at("─", 0, 0, "/p"), at("Ø", pica, 0, "/p"), at("☺", 2 * pica, 0, "/p")}}},
      {"a byte that starts no UTF-8 as its code-page-437 glyph", "\xb3\xc4\xc4 ", 0,
       {{at("│", 0, 0, "/p"), at("─", pica, 0, "/p"), at("─", 2 * pica, 0, "/p")}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pages_printed(c.bytes, c.lines_per_page), c.pages) << c.name;
}

// Every byte a printout can print has its glyph in the font, none drawn as the empty box.
TEST(PdfFont, HasAGlyphForEveryCodePage437Character) {
  std::string cause;
  std::string file = printer::pdf_font_file(cause);
  ASSERT_FALSE(file.empty()) << cause;
  FT_Library library;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
  EXPECT_TRUE(FT_IS_FIXED_WIDTH(face));
  for (int byte = 1; byte < 256; ++byte) {
    char32_t ch = text::cp437_to_unicode(static_cast<uint8_t>(byte));
    EXPECT_NE(FT_Get_Char_Index(face, ch), 0u) << "byte " << byte << " U+" << std::hex << static_cast<uint32_t>(ch);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// Marks above and below the letters (the ring of Å, the comma below ņ, ş, ţ, the ogonek of ą,
// ę) and descenders stay inside their own line, and between the ink of one line and the next the
// paper stays blank as a printer leaves it: ordinary letters 2.4 points apart (the 6 of 30 pin
// rows of a 24-pin printer's line), the deepest and tallest marks of European names at least one
// dot row (1/72 inch) apart. Lines 1 and 2 of a page are printed, lines 0 and 3 stay empty.
TEST(PdfLines, MarksAboveAndBelowTheLettersKeepTheirLineAndRoomBetween) {
  struct Case {
    const char* upper;
    const char* lower;
    double room;  // points of blank paper the two lines leave between their ink at least
  };
  const Case cases[] = {
      {"`gjpqy|_(Q", "bdfhklj`|_", 2.4},
      {"Åņşţąę ȘȚșțĢģĶķĻļŅ", "ÅÉÖŁŻĈĜĤĴŜŬÂÊ ņȘ", 1.0},
      {"ЙДЦЩдцщруф", "ЙЁЇЎ Щ", 1.0},
      {"Ϊζξφψγμρ", "ΪΫΆΈΐΰ ξ", 1.0},
  };
  constexpr int kDpi = 720;
  constexpr double kPixel = 72.0 / kDpi;  // points
  const printer::PaperFormat format{120, 4 * printer::kLineHeight, 0, printer::PaperFormat::Placement::fixed};
  TempStation dir;
  const fs::path pdf = dir.root() / "LINES.PDF";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upper);
    int fd = ::open(pdf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    {
      printer::PdfDocument document(fd);
      print_pages(std::string("\r\n\r") + c.upper + "\r\n\r" + c.lower + "\r\n", 0,
                  [&](const printer::PrintedPage& page) { document.add_page(page, format); });
      EXPECT_TRUE(document.finish()) << document.cause();
    }
    ::close(fd);
    PageImage image = pdf_page_image(pdf, kDpi);
    ASSERT_EQ(image.height, std::lround(format.height / kPixel));
    auto row_at = [&](double points) { return static_cast<int>(std::lround(points / kPixel)); };
    const int line1 = row_at(printer::kLineHeight), line2 = row_at(2 * printer::kLineHeight),
              line3 = row_at(3 * printer::kLineHeight);
    int top = 0, bottom = image.height;  // the ink's first row and the row below its last
    while (top < image.height && !image.row_inked(top)) ++top;
    while (bottom > top && !image.row_inked(bottom - 1)) --bottom;
    ASSERT_LT(top, bottom) << "ink";
    EXPECT_GE(top, line1) << "ink above the upper line, from " << top * kPixel << " pt";
    EXPECT_LE(bottom, line3) << "ink below the lower line, to " << bottom * kPixel << " pt";
    // The blank rows around the edge between the lines: none when ink of either line crosses it.
    int above = line2, below = line2;
    while (above > line1 && !image.row_inked(above - 1)) --above;
    while (below < line3 && !image.row_inked(below)) ++below;
    EXPECT_GE((below - above) * kPixel, c.room) << "blank from " << above * kPixel << " to " << below * kPixel << " pt";
  }
}

TEST(PdfPaper, TheSystemPaperSizeIsReadAsLibpaperReadsIt) {
  TempStation dir;
  fs::path conf = dir.root() / "papersize";
  std::ofstream(conf) << "# the paper\n\n  letter  \n";
  fs::path unknown = dir.root() / "unknown";
  std::ofstream(unknown) << "tabloid\n";
  const double a4_width = 210 * 72 / 25.4;
  struct Case {
    const char* papersize;
    std::string papercontent_file;
    double width;
  };
  const Case cases[] = {
      {"a4", "", a4_width}, {"Letter", "", 612}, {"LEGAL", conf.string(), 612},
      {nullptr, conf.string(), 612},  // the file PAPERCONF names, when PAPERSIZE is not set
      {"tabloid", "", a4_width},      // a name the table does not know
      {nullptr, unknown.string(), a4_width},
  };
  for (const Case& c : cases) {
    EnvSetting size("PAPERSIZE", c.papersize), file("PAPERCONF", c.papercontent_file.empty() ? nullptr : c.papercontent_file.c_str());
    SCOPED_TRACE(std::string(c.papersize ? c.papersize : "-") + " " + c.papercontent_file);
    EXPECT_NEAR(printer::system_paper_size().width, c.width, 0.01);
    EXPECT_NEAR(printer::paper_format(printer::Paper::sheet).width, c.width, 0.01);
  }
  EXPECT_NEAR(printer::paper_size_named("legal")->height, 14 * 72, 0.01);
}

class PdfFiles : public ::testing::Test {
 protected:
  TempStation station;
  fs::path path(const std::string& name) const { return station.root() / name; }
  std::optional<printer::Printers::Failure> print(const std::string& device, const std::string& bytes,
                                                  int& error, const fs::path& helper = TALVEX_PDF_HELPER) {
    printer::Printers printers({.station = station.root(), .pdf_helper = helper}, printer::Paper::qsl_card);
    printer::PrinterOutput& out = printers.open(device, error);
    out.write(bytes);
    printers.close(out);
    printers.finish();
    return printers.failure();
  }
  // The files of the station directory other than DBDATA.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(station.root()))
      if (e.path().filename() != "DBDATA") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A PDF of one blank page made by cairo alone, as another program would make it.
void write_foreign_pdf(const fs::path& file) {
  cairo_surface_t* s = cairo_pdf_surface_create(file.c_str(), 100, 100);
  cairo_t* cr = cairo_create(s);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

TEST_F(PdfFiles, AppendingRefusesAFileThisProgramDidNotWrite) {
  write_foreign_pdf(path("OTHER.PDF"));
  std::ofstream(path("TEXT.PDF")) << "not a PDF at all";
  for (const char* name : {"OTHER.PDF", "TEXT.PDF"}) {
    SCOPED_TRACE(name);
    std::string before = read_bytes(path(name).string());
    int error = -1;
    auto failure = print(std::string("+") + name, "\rCARD\r\n", error);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->device, name);
    EXPECT_EQ(failure->cause, "PDF NOT WRITTEN BY TALVEX");
    EXPECT_EQ(read_bytes(path(name).string()), before);
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"OTHER.PDF", "TEXT.PDF"})) << "no temporary file is left";
  int error = -1;
  EXPECT_FALSE(print("OTHER.PDF", "\rCARD\r\n", error)) << "without + it is replaced";
  EXPECT_EQ(pdf_text(path("OTHER.PDF"), kPica), std::vector<PageText>{{"CARD"}});
}

TEST_F(PdfFiles, APdfInADirectoryThatDoesNotExistGoesToTheStandardPrinter) {
  NoPrintSystem no_lp;
  for (const char* device : {"NODIR/CARD.PDF", "+NODIR\\CARD.PDF"}) {
    SCOPED_TRACE(device);
    int error = -1;
    EXPECT_FALSE(print(device, "CARD", error));
    EXPECT_EQ(error, files::PATH_NOT_FOUND);
  }
  EXPECT_EQ(read_bytes(path(printer::kNoPrintSystemFile).string()), "CARDCARD");
}

// A PDF is a regular file or none yet: a fifo (read to append, or replaced) or a link to a
// device that never ends is refused at once as a device that cannot be opened, and left alone.
TEST_F(PdfFiles, APdfThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(path("CARD.PDF").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", path("ZERO.PDF"));
  for (const char* device : {"+CARD.PDF", "+ZERO.PDF", "CARD.PDF", "ZERO.PDF"}) {
    SCOPED_TRACE(device);
    StandInLp lp;
    EXPECT_EQ(open_error_in_child([&](int& error) { return print(device, "\rCARD\r\n", error); }),
              files::NOT_A_REGULAR_FILE)
        << "the printout returned, with the error code";
    EXPECT_EQ(lp.input(), "\rCARD\r\n");
  }
  EXPECT_EQ(fs::status(path("CARD.PDF")).type(), fs::file_type::fifo);
  EXPECT_EQ(fs::read_symlink(path("ZERO.PDF")), "/dev/zero");
  EXPECT_EQ(fs::status("/dev/zero").type(), fs::file_type::character);
  EXPECT_EQ(files(), (std::vector<std::string>{"CARD.PDF", "ZERO.PDF"})) << "no temporary file is left";
}

TEST_F(PdfFiles, TheNameEndsInPdfInAnyLetterCase) {
  int error = -1;
  for (const char* device : {"a.pdf", "B.Pdf", "+c.PDF"}) EXPECT_FALSE(print(device, "X", error)) << device;
  EXPECT_FALSE(print("D.PDF.TXT", "X", error));
  EXPECT_EQ(read_bytes(path("D.PDF.TXT").string()), "X");
  for (const char* file : {"a.pdf", "B.Pdf", "c.PDF"}) EXPECT_EQ(pdf_page_sizes(path(file)).size(), 1u) << file;
}

// A write that fails part-way (here the file size limit, as a full disk would) is the printout's
// failure; the PDF there before is left as it was and the temporary file removed.
TEST_F(PdfFiles, AFailedWriteKeepsTheOldPdf) {
  int error = 0;
  ASSERT_FALSE(print("LOG.PDF", "\rOLD\r\n", error));
  const std::string old = read_bytes(path("LOG.PDF").string());
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "\r" + std::to_string(i * 7919) + " LINE OF THE LISTING\r\n";
    auto failure = print("LOG.PDF", many, error);
    ::_exit(failure && failure->device == "LOG.PDF" && failure->cause == "FILE ERROR" ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure named the device and its cause";
  EXPECT_EQ(read_bytes(path("LOG.PDF").string()), old);
  EXPECT_EQ(files(), std::vector<std::string>{"LOG.PDF"});
}

// A helper that is not there, or that ends before it has drawn the document (killed at its start
// or in the middle of the text), is the printout's failure and never a hang: the PDF there
// before is kept and no temporary file is left.
TEST_F(PdfFiles, AMissingOrKilledHelperFailsThePrintout) {
  TempStation helpers;
  auto helper = [&](const char* name, const std::string& script, fs::perms perms = fs::perms::owner_all) {
    fs::path file = helpers.root() / name;
    std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
    fs::permissions(file, perms);
    return file;
  };
  struct Case {
    const char* what;
    fs::path helper;
    const char* cause;
  };
  const Case cases[] = {
      {"none given", "", "PDF PRINTING IS NOT INSTALLED"},
      {"missing", helpers.root() / "talvex-pdf", "PDF PRINTING IS NOT INSTALLED"},
      {"no program", helper("text", "exit 0", fs::perms::owner_read), "PDF PRINTING IS NOT INSTALLED"},
      {"a relative name", "talvex-pdf", "PDF PRINTING IS NOT INSTALLED"},
      {"killed at its start", helper("killed", "kill -9 $$"), "PDF PRINTING STOPPED"},
      {"killed drawing", helper("drawing", "echo >&2; head -c 1000 >/dev/null; kill -9 $$"), "PDF PRINTING STOPPED"},
      {"ended drawing", helper("ended", "echo >&2; head -c 1000 >/dev/null; echo DISK FULL >&2; exit 1"), "DISK FULL"},
      {"silent at its start", helper("silent", "exec sleep 30"), "PDF PRINTING STOPPED"},
      {"silent at the end", helper("hung", "echo >&2; cat >/dev/null; exec sleep 30"), "PDF PRINTING STOPPED"},
  };
  printer::set_pdf_helper_patience(300);
  int error = 0;
  ASSERT_FALSE(print("CARD.PDF", "\rOLD\r\n", error));
  const std::string old = read_bytes(path("CARD.PDF").string());
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "\r" + std::to_string(i) + " LINE OF THE LISTING\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto failure = print("CARD.PDF", many, error, c.helper);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->device, "CARD.PDF");
    EXPECT_EQ(failure->cause, c.cause);
    EXPECT_EQ(read_bytes(path("CARD.PDF").string()), old);
  }
  EXPECT_EQ(files(), std::vector<std::string>{"CARD.PDF"});
  printer::set_pdf_helper_patience(60'000);
}

// A child appends cards to the PDF over and over and is killed at a moment of its writing:
// the PDF is then always whole, holding every card of the appends that ended and none of half
// of one.
TEST_F(PdfFiles, AKilledWriteLeavesTheOldFileOrTheNewOneWhole) {
  std::string card = "\r\x0f" + std::string(90, '\xc4') + "\n";
  for (int i = 0; i < 16; ++i) card += "\r" + std::to_string(i) + std::string(80, 'x') + "\n";
  int error = 0;
  ASSERT_FALSE(print("+CARDS.PDF", card, error));
  for (int delay_us : {2000, 7000, 15000, 30000, 60000}) {
    SCOPED_TRACE(delay_us);
    size_t before = pdf_page_sizes(path("CARDS.PDF")).size();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) print("+CARDS.PDF", card, error);
    }
    ::usleep(static_cast<useconds_t>(delay_us));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    size_t after = pdf_page_sizes(path("CARDS.PDF")).size();
    EXPECT_GE(after, before);
    std::vector<PageText> pages = pdf_text(path("CARDS.PDF"), kCondensed);
    ASSERT_EQ(pages.size(), after);
    for (const PageText& page : pages) EXPECT_EQ(page, printed_text(card, kCondensed));
  }
}

}  // namespace
}  // namespace talvex::testing
