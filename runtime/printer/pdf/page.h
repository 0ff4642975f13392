// The virtual dot-matrix printer behind the PDF device: the steps of a printout's byte stream in,
// its pages out, each a list of the characters printed and where the head printed them.
//
// The head moves as the classic printers move it: a character one cell to the right (10 per
// inch, 17.1 condensed, either doubled in double width); CR back to the left margin; LF down one
// line (6 per inch), ending double width; FF to the next page at the left margin. A page ends at
// a form feed, or by itself after lines_per_page lines on continuous paper; a page ended so is
// given out even when nothing was printed on it (the sheet a printer would feed out), and the
// last one only when it holds a character or is the first, so that every printout has a page.
#pragma once
#include <functional>
#include <vector>

#include "runtime/printer/printer_stream.h"

namespace talvex::printer {

struct PrintedCell {
  double x = 0;      // the cell's left edge, points from the left margin
  int line = 0;      // the line on the page, from 0
  double width = 0;  // the cell's width in points: the pitch, doubled in double width
  char32_t ch = 0;
};

struct PrintedPage {
  std::vector<PrintedCell> cells;  // in the order printed; no blanks
};

class PrintHead {
 public:
  using PageDone = std::function<void(const PrintedPage&)>;
  // lines_per_page 0: pages end only at form feeds.
  PrintHead(int lines_per_page, PageDone page_done);

  void step(const PrinterStep& step);
  // The stream has ended: gives out the last page when it holds anything.
  void end();

 private:
  void print(char32_t ch);
  void line_feed();
  void page_end();
  double cell_width() const;

  int lines_per_page_;
  PageDone page_done_;
  PrintedPage page_;
  double x_ = 0;
  int line_ = 0;
  int pages_ = 0;  // pages given out
  bool condensed_ = false, double_width_ = false;
};

}  // namespace talvex::printer
