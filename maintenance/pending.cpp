// Maintenance procedures the menus already call and that arrive with later work: until then each
// does nothing. The work that builds one removes it here and defines it in its own file.
#include "maintenance/procedures.h"

namespace talvex {

void TBLCOU1A(data::Program&) {}

}  // namespace talvex
