// Drawing printed pages with cairo (pdf/render.h).
//
// The font is found once per process through fontconfig (DejaVu Sans Mono, the monospaced font
// of fonts-dejavu-core that has every glyph of code page 437) and kept. A page is drawn in three
// passes so that nothing covers what it should not: the white glyphs of the box characters, the
// text in black, then the strokes of the boxes. Each pass draws all glyphs of one cell width in
// one call.
#include "runtime/printer/pdf/render.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>

#include "runtime/os/io.h"
#include "runtime/printer/printer_outputs.h"

namespace talvex::printer {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr const char* kKnownFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
// A line is 12 points; a printer's characters fill the upper 9 or 10 of them and leave the rest
// blank between lines. At 8.75 points and with its baseline 8.8 points down the font keeps all of
// a glyph inside the line: the tallest marks (Å, Ĉ, Greek ΐ, Vietnamese stacked marks: up to 1.0 em)
// end at the line's top, the deepest (the comma below ņ, ș, Ģ: 0.28 em) 0.75 points above the
// next line; ordinary letters leave about 3 points between lines, as a 9-pin printer does.
constexpr double kFontSize = 8.75;    // points high; the width follows the cell
constexpr double kBaseline = 8.8;     // points below the top of the line
constexpr double kBoxLineWidth = 0.7;

std::string found_by_fontconfig() {
  std::string file;
  if (!FcInit()) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8 *family = nullptr, *path = nullptr;
  // fontconfig answers with some font whatever is asked: only the family asked for is taken.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
      std::string_view(reinterpret_cast<char*>(family)) == kFontFamily)
    file = reinterpret_cast<char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcFini();  // the file name is all that is needed: fontconfig lets go of its configuration
  return file;
}

}  // namespace

struct PdfFont {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* cairo_face = nullptr;
  double advance = 0.6;  // the advance of every glyph, in ems
  mutable std::vector<unsigned> glyphs = std::vector<unsigned>(0x10000, kUnknown);
  static constexpr unsigned kUnknown = ~0u;

  unsigned glyph(char32_t ch) const {
    if (ch >= glyphs.size()) return FT_Get_Char_Index(face, ch);
    unsigned& g = glyphs[ch];
    if (g == kUnknown) g = FT_Get_Char_Index(face, ch);
    return g;
  }
};

namespace {

// The font, loaded at the first use; null (cause set) when it is not there.
const PdfFont* pdf_font(std::string& cause) {
  static std::once_flag once;
  static PdfFont font;
  static std::string failure;
  std::call_once(once, [] {
    std::string file = pdf_font_file(failure);
    if (file.empty()) return;
    if (FT_Init_FreeType(&font.library) != 0 || FT_New_Face(font.library, file.c_str(), 0, &font.face) != 0) {
      failure = "CANNOT READ FONT " + file;
      return;
    }
    font.advance = static_cast<double>(font.face->max_advance_width) / font.face->units_per_EM;
    font.cairo_face = cairo_ft_font_face_create_for_ft_face(font.face, 0);
  });
  cause = failure;
  return failure.empty() ? &font : nullptr;
}

// Where the head's top-left lies on the page.
struct Origin {
  double x = 0, y = 0;
};

// The cells' extent: from the left edge of the leftmost to the right edge of the rightmost, in
// points from the margin, and the first and last line printed.
struct Extent {
  double left = 0, right = 0;
  int top = 0, bottom = 0;
};

Extent extent(const PrintedPage& page) {
  if (page.cells.empty()) return {};
  Extent e{page.cells[0].x, page.cells[0].x, page.cells[0].line, page.cells[0].line};
  for (const PrintedCell& c : page.cells) {
    e.left = std::min(e.left, c.x);
    e.right = std::max(e.right, c.x + c.width);
    e.top = std::min(e.top, c.line);
    e.bottom = std::max(e.bottom, c.line);
  }
  return e;
}

Origin centred(const PrintedPage& page, const PaperFormat& format) {
  if (page.cells.empty()) return {};
  Extent e = extent(page);
  return {(format.width - (e.right - e.left)) / 2 - e.left,
          (format.height - (e.bottom - e.top + 1) * kLineHeight) / 2 - e.top * kLineHeight};
}

// The format's place, moved left as far as the text needs to end at the right margin.
Origin fixed(const PrintedPage& page, const PaperFormat& format) {
  if (format.right_margin == 0 || page.cells.empty()) return {format.x, format.y};
  return {std::min(format.x, format.width - format.right_margin - extent(page).right), format.y};
}

Origin origin_of(const PrintedPage& page, const PaperFormat& format) {
  using P = PaperFormat::Placement;
  switch (format.placement) {
    case P::centred: return centred(page, format);
    case P::fixed: return fixed(page, format);
    case P::form: break;
  }
  return {(format.width - kFormWidth) / 2, (format.height - kFormLines * kLineHeight) / 2};
}

}  // namespace

std::string pdf_font_file(std::string& cause) {
  std::string file = found_by_fontconfig();
  if (file.empty() && ::access(kKnownFontFile, R_OK) == 0) file = kKnownFontFile;
  cause = file.empty() ? std::string("FONT ") + kFontFamily + " NOT FOUND (fonts-dejavu-core)" : "";
  return file;
}

PdfDocument::PdfDocument(int fd) : fd_(fd), strokes_(kBoxLineWidth) {
  font_ = pdf_font(cause_);
  if (!font_) return;
  PaperFormat a4 = paper_format(Paper::sheet);
  surface_ = cairo_pdf_surface_create_for_stream(write_to, this, a4.width, a4.height);
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "TALVEX");
  cr_ = cairo_create(surface_);
  cairo_set_font_face(cr_, font_->cairo_face);
  cairo_set_line_width(cr_, kBoxLineWidth);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  check();
}

PdfDocument::~PdfDocument() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

// cairo hands over its output in pieces of a few bytes: they are gathered into large writes.
cairo_status_t PdfDocument::write_to(void* self, const unsigned char* data, unsigned int length) {
  constexpr size_t kWriteAt = 256 * 1024;
  auto* doc = static_cast<PdfDocument*>(self);
  doc->pending_.append(reinterpret_cast<const char*>(data), length);
  if (doc->pending_.size() >= kWriteAt) doc->write_pending();
  return doc->write_errno_ == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void PdfDocument::write_pending() {
  if (write_errno_ == 0) write_errno_ = os::write_all(fd_, pending_);
  pending_.clear();
}

void PdfDocument::check() {
  if (!cause_.empty() || !surface_) return;
  if (write_errno_ != 0) {
    cause_ = cause_of_errno(write_errno_);
    return;
  }
  cairo_status_t status = cairo_surface_status(surface_);
  if (status == CAIRO_STATUS_SUCCESS && cr_) status = cairo_status(cr_);
  if (status == CAIRO_STATUS_SUCCESS) return;
  cause_ = std::string("PDF: ") + cairo_status_to_string(status);
}

PdfDocument::Run& PdfDocument::run_of(double width) {
  for (Run& r : runs_)
    if (r.width == width) return r;
  runs_.push_back({width, {}, {}});
  return runs_.back();
}

void PdfDocument::add_page(const PrintedPage& page, const PaperFormat& format) {
  if (failed()) return;
  cairo_pdf_surface_set_size(surface_, format.width, format.height);
  Origin o = origin_of(page, format);
  for (const PrintedCell& c : page.cells) {
    double x = o.x + c.x, top = o.y + c.line * kLineHeight;
    cairo_glyph_t g{font_->glyph(c.ch), x, top + kBaseline};
    Run& run = run_of(c.width);
    if (std::optional<BoxArms> arms = box_arms(c.ch)) {
      run.boxes.push_back(g);
      strokes_.add(x, c.width, top, kLineHeight, *arms);
    } else {
      run.text.push_back(g);
    }
  }
  draw_glyphs(true, 1.0);
  draw_glyphs(false, 0.0);
  for (const Stroke& s : strokes_.strokes()) {
    cairo_move_to(cr_, s.x0, s.y0);
    cairo_line_to(cr_, s.x1, s.y1);
  }
  cairo_stroke(cr_);
  strokes_.clear();
  cairo_show_page(cr_);
  check();
}

void PdfDocument::draw_glyphs(bool boxes, double grey) {
  cairo_set_source_rgb(cr_, grey, grey, grey);
  for (Run& run : runs_) {
    std::vector<cairo_glyph_t>& glyphs = boxes ? run.boxes : run.text;
    if (glyphs.empty()) continue;
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, run.width / font_->advance, kFontSize);
    cairo_set_font_matrix(cr_, &m);
    cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
    glyphs.clear();
  }
}

bool PdfDocument::finish() {
  if (surface_ && !failed()) {
    cairo_surface_finish(surface_);
    write_pending();
    check();
  }
  return !failed();
}

}  // namespace talvex::printer
