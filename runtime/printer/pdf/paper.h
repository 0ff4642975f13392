// The paper a printout is printed on, and what that paper is on a PDF page.
//
// A printout names its paper (the report description's paper). paper_format() holds the one
// table of what each paper is: the page size, how many lines a page takes before the next page
// starts by itself (continuous paper; 0 when only a form feed starts one), and where the print
// head's top-left lies on the page: the printed text centred (card, label), a fixed place (the
// envelope, fed so that its layout's address lands in the envelope's address area), or the
// printer's 8-inch, 65-line form centred on the sheet (memo sheet, listing).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace talvex::printer {

enum class Paper { sheet, qsl_card, label, envelope };

struct PaperFormat {
  enum class Placement { centred, fixed, form };
  double width = 0, height = 0;  // points (1/72 inch)
  int lines_per_page = 0;
  Placement placement = Placement::centred;
  // fixed: the head's top-left, points from the page's top-left; and, when not 0, how near the
  // right edge the text may come: text that would come nearer moves left as a whole.
  double x = 0, y = 0, right_margin = 0;
};

// The format of paper; a sheet is of the system's paper size.
PaperFormat paper_format(Paper paper);

// The system's paper size as Debian programs read it (libpaper's order): $PAPERSIZE, else the
// file $PAPERCONF names, else /etc/papersize, else A4. A name the table does not know is A4.
struct PaperSize {
  double width, height;  // points
};
PaperSize system_paper_size();
// The size of a paper name ("a4", "Letter"); none for a name the table does not know.
std::optional<PaperSize> paper_size_named(std::string_view name);

// The printer's pitches: 10 characters per inch, condensed 17.1, 6 lines per inch.
inline constexpr double kPica = 72.0 / 10.0;
inline constexpr double kCondensed = 72.0 / 17.1;
inline constexpr double kLineHeight = 72.0 / 6.0;
// The form of a sheet: the printer's 80-column line and 65 lines.
inline constexpr double kFormWidth = 80 * kPica;
inline constexpr int kFormLines = 65;

}  // namespace talvex::printer
