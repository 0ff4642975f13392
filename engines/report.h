// The report engine: every printout runs here.
//
// A report is a description (Report): the device variable, the page length, an optional page
// header and footer, and the detail sections the printout prints on request. A section is a UTF-8
// image built from its picture lines, with fields at fixed places; printing a section formats
// every field into its place (cut or padded to its width in characters) and writes the image,
// which the device turns into its bytes (PrinterOutput::encode).
//
// Lines: every printed line is CR, its text, LF; an empty line is a LF alone; a section without
// lines is a lone CR (it only returns the carriage and never breaks a page). This one order holds
// for every section, header and footer, so the bytes of a printout are fixed by its pictures.
//
// A printout (Printout) is the skeleton every report procedure shares, run by run_report(): the
// precondition, Morse "R", the device setting copied into MEM.RPT_DEVICE, the printout's lookups,
// the first CR through a report of its own, the append prefix added, the main report opened, the
// printout's sections, the report closed and the prefix taken off again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/program.h"
#include "runtime/console/binding.h"
#include "runtime/printer/pdf/paper.h"
#include "runtime/text/picture.h"

namespace talvex::printer {
class Printers;
}

namespace talvex::engines {

using data::Program;

// The printer control bytes of the layouts; in a picture line they are written as the tokens
// {SI}, {DC2}, {SO}, {DC4} and {FF}, each one byte and one character position of the image.
inline constexpr char kSI = 0x0F;   // condensed print on
inline constexpr char kDC2 = 0x12;  // condensed print off
inline constexpr char kSO = 0x0E;   // double width on
inline constexpr char kDC4 = 0x14;  // double width off
inline constexpr char kFF = 0x0C;   // form feed

// A field of a section. In the picture the field stands as a run of width copies of its mark
// letter ("aaaaaaa"); building the section finds that run and fails loudly (std::logic_error)
// when the picture holds no such run or more than one, so a miscounted picture cannot print a
// value in the wrong place. The value is UTF-8 text, cut or padded to width in characters.
struct ReportField {
  char mark = 0;
  int width = 0;
  std::function<std::string()> value{};
};

// Fields over variables, read each time the section is printed (the variable is referenced,
// never copied). Text is a STRING of the buffers or a text the printout assigns before printing.
ReportField put_text(char mark, int width, const std::string& var);
ReportField put_date(char mark, const int32_t& var, text::DatePicture picture);  // width of picture
ReportField put_time(char mark, const int32_t& var, text::TimePicture picture);
ReportField put_number(char mark, console::IntRef var, text::NumberPicture picture);
// A computed text: the value is called each time the section is printed.
ReportField put(char mark, int width, std::function<std::string()> value);

// The pictures the printouts share.
inline constexpr text::NumberPicture kQsoNumber{.digits = 7, .zeros = true};  // 0000042
inline constexpr text::NumberPicture kFrequency{.digits = 2, .decimals = 3};  // " 7.000"

// A section: its image and the places of its fields.
class Section {
 public:
  // From picture lines in UTF-8 (box characters as they look; control bytes as the tokens above),
  // each becoming CR, text, LF (an empty line: LF); Section({}) is a lone CR. after is written
  // after the last line as it is (the envelope's form feed). The blank marker at the end of a
  // layout's last line is a literal blank of the picture.
  Section(std::vector<std::string_view> picture, std::vector<ReportField> fields = {},
          std::string_view after = {});

  int lines() const { return lines_; }  // the number of LF in the image
  // The image with every field formatted into its place.
  std::string format() const;

 private:
  struct Placed {
    size_t at;
    ReportField field;
  };
  std::string image_;
  int lines_ = 0;
  std::vector<Placed> fields_;
};

struct Report {
  text::FixedText* device = nullptr;  // the device text (MEM.RPT_DEVICE); trailing blanks ignored
  int page_length = 0;            // body lines per page; 0: no paging
  std::optional<Section> header{};
  std::optional<Section> footer{};
  // MEM.RPT_PAGE and MEM.RPT_LINE, maintained while the report runs; nullptr: counted inside only.
  int16_t* page = nullptr;
  int16_t* line = nullptr;
};

// The bytes of a report on their way to its device: the report's open, detail, footer and close
// operations. A report is opened by its first detail (or open()) and closed by close() or, at the
// latest, when this object ends.
class ReportRun {
 public:
  ReportRun(Program& p, const Report& report, printer::Printers& printers);
  ~ReportRun();
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;

  // Opens the device (nothing when already open) and prints the first page header. A device that
  // cannot be opened sends the output to the standard printer and sets the error code of
  // p.FILES; the report still proceeds.
  void open();
  // Prints the section, after a page footer and header when it would overrun the page.
  void detail(const Section& section);
  // The page footer with its fill of line feeds down to the page length (nothing without footer).
  void footer();
  // Prints the page footer and closes the output (nothing when not open).
  void close();

  bool is_open() const;
  int lines_on_page() const;
  // True once a write to the device has failed; later writes are dropped.
  bool failed() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// What the skeleton calls on the service layer above the engines.
struct ReportSignals {
  std::function<void(Program&, std::string_view)> morse{};    // MORSE
  std::function<void(Program&, std::string_view)> message{};  // MSG
};

// One report procedure: its device setting and its own steps of the skeleton.
struct Printout {
  const text::FixedText* setting = nullptr;  // SYS.RPT_QSL ... SYS.RPT_LOG
  // Step 1: false refuses the printout, having shown its message; nothing is printed.
  std::function<bool(Program&)> precondition{};
  // Step 4: lookups and the selection's set-up, before anything is printed.
  std::function<void(Program&)> prepare{};
  // The main report; its device is set to MEM.RPT_DEVICE, its numbers to MEM.RPT_PAGE / _LINE.
  Report report{};
  // Step 8: assigns the computed fields and prints the sections through run, sounding Morse "K"
  // itself just before its last sections. Returning early (Ctrl-Esc of the listing) is allowed:
  // the report is closed all the same.
  std::function<void(Program&, ReportRun& run)> print{};
  // What the printout is printed on: the page a PDF device gives it (pdf/paper.h).
  printer::Paper paper = printer::Paper::sheet;
};

// Runs the skeleton. After the report is closed and the device text restored, a write that failed
// is told once through signals.message, naming the device. True when the printout was printed
// and every write of it reached its output (which may be the standard printer, told likewise,
// for a device that could not be opened); false when refused or a write failed.
bool run_report(Program& p, const Printout& printout, const ReportSignals& signals);

}  // namespace talvex::engines
