/*
 * Builds two positioned texts for a table's frame, the second one row lower and at its own column.
 */
#include "reference/screens.h"

namespace talvex::reference {

std::vector<engines::Text> key_help(int row, int col, int keys_col, bool with_f1) {
  std::string moves = "PgUp, PgDn, Home, End, ↑, ↓";
  moves += with_f1 ? ", F1 = Help." : ".";
  return {{row, col, "ENTER = Edit, INS = Create, DEL = Delete."}, {row + 1, keys_col, moves}};
}

}  // namespace talvex::reference
