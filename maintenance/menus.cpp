// The reindex menu.
#include "maintenance/procedures.h"

namespace talvex {

// Builds the reindex menu on the first call and returns that same object afterwards. The order of
// the items is a contract with REINDEX, which picks file and message by item number: swapping two
// entries would pack the wrong file.
const engines::MenuDef& MNUREIDX_MENU() {
  static const engines::MenuDef menu{.name = "MNUREIDX",
                                     .row = 11, .col = 31, .rows = 12, .cols = 46,
                                     .title = "REINDEX",
                                     .width = 13,
                                     .items = {{"Logbook", 3, 3, REINDEX}, {"Country", 3, 18, REINDEX},
                                               {"Frequency", 6, 3, REINDEX}, {"Iota", 6, 18, REINDEX},
                                               {"Equipment", 9, 3, REINDEX}, {"Mycalls", 9, 18, REINDEX}}};
  return menu;
}

void MNUREIDX(data::Program& p) { engines::run_menu(p, MNUREIDX_MENU()); }

}  // namespace talvex
