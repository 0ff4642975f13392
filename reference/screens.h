// The key help of the reference tables: the edit keys on one line, the movement keys on the next.
#pragma once
#include <vector>

#include "engines/skeleton.h"

namespace talvex::reference {

// "ENTER = Edit, INS = Create, DEL = Delete." at (row, col) and the movement keys at
// (row + 1, keys_col), ending in ", F1 = Help." or ".".
std::vector<engines::Text> key_help(int row, int col, int keys_col, bool with_f1 = false);

}  // namespace talvex::reference
