// Reference procedures the menus already call and that arrive with later work: until then each
// does nothing. The work that builds one removes it here and defines it in its own file.
#include "reference/procedures.h"

namespace talvex {

void TBLCOU1(data::Program&) {}
void TBLCOU2(data::Program&) {}
void TBLIOT1(data::Program&) {}
void TBLIOT2(data::Program&) {}
void TBLFRQ1(data::Program&) {}
void TBLFRQ2(data::Program&) {}
void TBLMYC(data::Program&) {}
void TBLEQU(data::Program&) {}
void UPDSYS(data::Program&) {}

}  // namespace talvex
