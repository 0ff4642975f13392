// A PDF file as the output of a printout: the device text names a file ending in ".PDF".
//
// The bytes of the printout are read as a dot-matrix printer reads them (printer_stream.h,
// pdf/page.h) and drawn page by page into a PDF (pdf/render.h) on the printout's paper. The
// document is written to a temporary file beside the PDF and renamed over it when the printout
// ends (an os::OutputFile replacing a regular file), so the file is always a whole PDF, the old
// one or the new one, even when the program is killed while writing. Appending ("+") puts the
// new pages after those of the file when it is there (pdf/append.h) and refuses a PDF this
// program did not write.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "runtime/os/output_file.h"
#include "runtime/printer/pdf/paper.h"
#include "runtime/printer/printer.h"

namespace talvex::printer {

// The PDF output into file, opened to replace a regular file (os::Write::replace_regular); an
// output that has failed already when a PDF to append to is not one of ours.
std::unique_ptr<PrinterOutput> pdf_output(std::string name, os::OutputFile file, bool append, Paper paper);

// True when the file's name ends in ".PDF" in any letter case.
bool names_pdf(const std::filesystem::path& file);

}  // namespace talvex::printer
