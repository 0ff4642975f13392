// talvex-pdf, the helper that draws PDF printouts (pdf/output.h).
#include "runtime/printer/pdf/output.h"

int main(int argc, char** argv) { return talvex::printer::pdf_helper_main(argc, argv); }
