// The PDF document of a printout, drawn by cairo's PDF surface: each printed page becomes a page
// of the paper's format, its characters text in a monospaced TrueType font embedded in the file
// (DejaVu Sans Mono), scaled across to the cell's width, so condensed and double width are the
// same letters narrower or wider. Box characters are drawn as strokes that join across cells;
// their glyphs are drawn too, in white and before everything else, so the page's text (what a
// PDF viewer copies, what pdftotext gives) is the printed text box characters included.
#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "runtime/printer/pdf/box.h"
#include "runtime/printer/pdf/page.h"
#include "runtime/printer/pdf/paper.h"

namespace talvex::printer {

struct PdfFont;

class PdfDocument {
 public:
  // A document written to fd (which stays the caller's). When the font cannot be found or cairo
  // cannot start, the document has failed from the start (cause()).
  explicit PdfDocument(int fd);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void add_page(const PrintedPage& page, const PaperFormat& format);
  // Writes the end of the document; false when anything failed.
  bool finish();
  bool failed() const { return !cause_.empty(); }
  const std::string& cause() const { return cause_; }

 private:
  struct Run {  // the glyphs of one cell width, as text and as box characters
    double width;
    std::vector<cairo_glyph_t> text, boxes;
  };
  static cairo_status_t write_to(void* self, const unsigned char* data, unsigned int length);
  void write_pending();
  Run& run_of(double width);
  void draw_glyphs(bool boxes, double grey);
  void check();

  int fd_;
  int write_errno_ = 0;
  std::string pending_;  // output of cairo not yet written
  const PdfFont* font_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::string cause_;
  std::vector<Run> runs_;  // kept between pages for their storage
  BoxStrokes strokes_;
};

// The file of the font the PDF pages use; empty, with cause set, when it is not installed.
std::string pdf_font_file(std::string& cause);

}  // namespace talvex::printer
