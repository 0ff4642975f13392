// Logbook procedures the menus already call and that arrive with later work: until then each does
// nothing. The work that builds one removes it here and defines it in its own file.
#include "logbook/procedures.h"

namespace talvex {

}  // namespace talvex
