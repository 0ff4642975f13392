// Printing procedures the print menu already calls and that arrive with later work: until then
// each does nothing. The work that builds one removes it here and defines it in its own file.
#include "printing/procedures.h"

namespace talvex {

void RPTQSL(data::Program&) {}
void RPTLBL(data::Program&) {}
void RPTMEM(data::Program&) {}
void RPTENV(data::Program&) {}
void UPDRPTLOG(data::Program&) {}

}  // namespace talvex
