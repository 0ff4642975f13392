// The PDF device (a device text naming a file that ends in ".PDF") on the program's side: the
// printout is drawn by the helper program talvex-pdf (runtime/printer/pdf/, its own executable
// and the only one that links cairo, fontconfig, freetype and qpdf), so that the program starts
// without those libraries and loads them only when a PDF is printed.
//
// The printer room opens the PDF's output file as for any file (os::OutputFile, written aside)
// and starts the helper, with fork and execv, by the absolute path the program gives it
// (PrinterPlaces::pdf_helper; never looked up on PATH), as
//
//     talvex-pdf PAPER [--append PDF]
//
// PAPER is the printout's paper by name (kPaperNames; the helper reads the system paper size
// from the same environment), PDF the file whose pages come first when the printout appends.
// Its descriptors: 0 the printout's text (UTF-8 with the printer's control bytes, until the pipe
// is closed), 1 /dev/null, 2 its status, 3 the output file (the temporary file, empty, open for
// writing). On its status it writes one line when the document has started: empty, or why it
// could not and it exits 1; then, when the text has ended, nothing and it exits 0, or the cause
// of the failure on one line and exits 1. The program keeps the output file: it puts the file in
// place, or drops it, as for any other file.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/os/output_file.h"
#include "runtime/printer/pdf/paper.h"
#include "runtime/printer/printer.h"

namespace talvex::printer {

// The PDF output into file, opened to replace a regular file (os::Write::replace_regular),
// drawn by the helper program at helper.
std::unique_ptr<PrinterOutput> pdf_job(std::string name, os::OutputFile file, bool append, Paper paper,
                                       const std::filesystem::path& helper);

// True when the file's name ends in ".PDF" in any letter case.
bool names_pdf(const std::filesystem::path& file);

// The helper's descriptor of the output file.
inline constexpr int kPdfOutputFd = 3;
inline constexpr const char* kPdfAppendOption = "--append";

// The papers by the names the helper is given.
struct PaperName {
  Paper paper;
  std::string_view name;
};
inline constexpr PaperName kPaperNames[] = {
    {Paper::sheet, "sheet"}, {Paper::qsl_card, "card"}, {Paper::label, "label"}, {Paper::envelope, "envelope"}};
inline std::optional<Paper> paper_named(std::string_view name) {
  for (const PaperName& p : kPaperNames)
    if (p.name == name) return p.paper;
  return std::nullopt;
}

// The causes of a helper that is not there or did not end as it should.
inline constexpr const char* kPdfNotInstalled = "PDF PRINTING IS NOT INSTALLED";
inline constexpr const char* kPdfStopped = "PDF PRINTING STOPPED";

}  // namespace talvex::printer
