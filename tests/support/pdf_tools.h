// What the PDF tests read back from a PDF with poppler's tools: the text of each page as
// pdftotext lays it out on the condensed pitch, where its words stand, the size of each page, a
// page's pixels; and the text a printer byte stream prints, laid out the same way, to compare with.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/printer/pdf/paper.h"
#include "runtime/text/cp437.h"
#include "tests/support/command.h"

namespace talvex::testing {

using PageText = std::vector<std::string>;  // the lines of a page

// Blanks at line ends, empty lines at the top and bottom and the indentation all lines share
// taken off: where the page puts the text is checked by its size and the pictures, not here.
inline PageText normalised(PageText lines) {
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  lines.erase(lines.begin(), std::find_if(lines.begin(), lines.end(), [](auto& l) { return !l.empty(); }));
  size_t indent = std::string::npos;
  for (const std::string& l : lines)
    if (!l.empty()) indent = std::min(indent, l.find_first_not_of(' '));
  for (std::string& l : lines)
    if (!l.empty()) l.erase(0, indent);
  return lines;
}

// The pages' text: pdftotext -layout with the printout's pitch (points per character) as its
// fixed character width, so each character stands in the column its place on the page gives it.
inline std::vector<PageText> pdf_text(const std::filesystem::path& pdf, double pitch) {
  std::ostringstream fixed;
  fixed << pitch;
  CommandResult r = run_command({"pdftotext", "-layout", "-fixed", fixed.str(), pdf.string(), "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<PageText> pages(1);
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    for (size_t ff; (ff = line.find('\f')) != std::string::npos; line.erase(0, ff + 1)) {
      pages.back().push_back(line.substr(0, ff));
      pages.emplace_back();
    }
    pages.back().push_back(line);
  }
  if (normalised(pages.back()).empty()) pages.pop_back();  // after the last form feed
  for (PageText& p : pages) p = normalised(p);
  return pages;
}

struct PageSize {
  double width, height;  // points, as pdfinfo gives them
  bool operator==(const PageSize& o) const {
    return std::abs(width - o.width) < 0.01 && std::abs(height - o.height) < 0.01;
  }
};
inline std::ostream& operator<<(std::ostream& os, const PageSize& s) { return os << s.width << " x " << s.height; }

inline std::vector<PageSize> pdf_page_sizes(const std::filesystem::path& pdf) {
  CommandResult r = run_command({"pdfinfo", "-f", "1", "-l", "100000", pdf.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<PageSize> sizes;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    PageSize s{};
    if (line.rfind("Page ", 0) == 0 && std::sscanf(line.c_str(), "Page %*d size: %lf x %lf", &s.width, &s.height) == 2)
      sizes.push_back(s);
  }
  return sizes;
}

// A word of a page's text and its box, points from the page's top-left, as pdftotext -bbox gives
// it: the word's advance across, the font's ascent and descent down.
struct PdfWord {
  std::string text;
  double x_min, y_min, x_max, y_max;
};

inline std::vector<PdfWord> pdf_words(const std::filesystem::path& pdf, int page) {
  CommandResult r = run_command({"pdftotext", "-bbox", "-f", std::to_string(page), "-l", std::to_string(page),
                                 pdf.string(), "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), word), end; it != end; ++it) {
    const std::smatch& m = *it;
    words.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return words;
}

// A page of a PDF as pdftoppm rasterises it in grey, one byte a pixel (255 white), row by row.
struct PageImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool row_inked(int y) const {
    auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * width;
    return std::any_of(row, row + width, [](unsigned char p) { return p != 255; });
  }
};

inline PageImage pdf_page_image(const std::filesystem::path& pdf, int dpi) {
  std::filesystem::path stem = pdf;
  stem.replace_extension();
  CommandResult r = run_command({"pdftoppm", "-gray", "-singlefile", "-r", std::to_string(dpi), pdf.string(), stem.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream in(stem.string() + ".pgm", std::ios::binary);
  PageImage image;
  std::string magic;
  int maxval = 0;
  in >> magic >> image.width >> image.height >> maxval;
  in.get();  // the one blank after the header
  EXPECT_EQ(magic, "P5");
  EXPECT_EQ(maxval, 255);
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  EXPECT_TRUE(in) << "the page's pixels";
  return image;
}

// The text of printed lines (a printer byte stream split at LF) as pdftotext lays it out: each
// run of characters printed side by side starts at the column of its place at pitch, measured
// with the printer's pitches. Condensed print lasts across lines, double width ends with one.
inline PageText printed_text(const std::string& bytes, double pitch) {
  PageText lines;
  std::istringstream in(bytes);
  bool condensed_on = false;
  for (std::string line; std::getline(in, line);) {
    std::u32string text;
    double x = 0, printed_to = -1;
    bool wide = false;
    for (unsigned char c : line) {
      if (c == 0x0F || c == 0x12) condensed_on = c == 0x0F;
      if (c == 0x0E || c == 0x14) wide = c == 0x0E;
      if (c == '\r') x = 0;
      if (c == '\r' || c == '\f' || c == 0x0F || c == 0x12 || c == 0x0E || c == 0x14) continue;
      double width = (condensed_on ? printer::kCondensed : printer::kPica) * (wide ? 2 : 1);
      if (c != ' ') {
        if (std::abs(x - printed_to) > 0.01) {
          auto column = static_cast<size_t>(std::lround(x / pitch));
          text.resize(std::max(text.size() + (text.empty() ? 0 : 1), column), U' ');
        }
        text.push_back(text::cp437_to_unicode(c));
        printed_to = x + width;
      }
      x += width;
    }
    lines.emplace_back();
    for (char32_t ch : text) text::append_utf8(lines.back(), ch);
  }
  return normalised(lines);
}

}  // namespace talvex::testing
