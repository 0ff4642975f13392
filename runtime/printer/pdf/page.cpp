// The virtual printer's head (pdf/page.h).
#include "runtime/printer/pdf/page.h"

#include "runtime/printer/pdf/paper.h"

namespace talvex::printer {

PrintHead::PrintHead(int lines_per_page, PageDone page_done)
    : lines_per_page_(lines_per_page), page_done_(std::move(page_done)) {}

void PrintHead::step(const PrinterStep& step) {
  using Kind = PrinterStep::Kind;
  switch (step.kind) {
    case Kind::character: return print(step.ch);
    case Kind::carriage_return: x_ = 0; return;
    case Kind::line_feed: return line_feed();
    case Kind::form_feed: x_ = 0; return page_end();
    case Kind::condensed_on: condensed_ = true; return;
    case Kind::condensed_off: condensed_ = false; return;
    case Kind::double_on: double_width_ = true; return;
    case Kind::double_off: double_width_ = false; return;
  }
}

double PrintHead::cell_width() const {
  // Pitch and doubling combine: condensed double width gives 2 * 72 / 17.1, about 8.42 points.
  return (condensed_ ? kCondensed : kPica) * (double_width_ ? 2 : 1);
}

void PrintHead::print(char32_t ch) {
  double width = cell_width();
  // A blank only moves the head: the PDF's text takes its gaps from the places of the others.
  if (ch != U' ' && ch != 0) page_.cells.push_back({x_, line_, width, ch});
  x_ += width;
}

void PrintHead::line_feed() {
  double_width_ = false;
  // With lines_per_page_ 0 this cannot match, as line_ is at least 1 after the increment; with 65,
  // the 65th line feed ends the page. x_ is kept, so printing goes on in the same column.
  if (++line_ == lines_per_page_) page_end();
}

void PrintHead::page_end() {
  // The page is passed by reference and its cells are cleared below, so the callback must use or
  // copy them before it returns.
  page_done_(page_);
  ++pages_;
  page_.cells.clear();
  line_ = 0;
  double_width_ = false;
}

void PrintHead::end() {
  // After a closing form feed there are no cells and pages_ is above 0, so no blank page follows.
  if (!page_.cells.empty() || pages_ == 0) page_done_(page_);
  page_.cells.clear();
}

}  // namespace talvex::printer
