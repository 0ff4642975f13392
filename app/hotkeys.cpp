// The hot-key procedure. The main menu installs it as idle procedure already; the hot keys
// themselves (F7, F8, F9 opening the country, IOTA and frequency tables) arrive with the tables.
#include "app/shell.h"

namespace talvex {

void CHECK(data::Program&) {}

}  // namespace talvex
