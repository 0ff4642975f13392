// The PDF helper program, talvex-pdf: a printout's text in, the PDF of it out, as the printer
// room starts it for a PDF device (runtime/printer/pdf_job.h holds its arguments, descriptors and
// status lines).
//
// The text is read as a dot-matrix printer reads it (printer_stream.h, pdf/page.h) and drawn page
// by page (pdf/render.h) on the paper named, into the output file the program opened. Appending
// ("--append PDF") puts the new pages after those of the PDF when it is there (pdf/append.h), and
// refuses, before anything is drawn, a PDF this program did not write.
#pragma once

namespace talvex::printer {

// The helper's main: its exit status (0 drawn, 1 failed with the cause on the status, 2 wrong
// arguments).
int pdf_helper_main(int argc, char** argv);

}  // namespace talvex::printer
