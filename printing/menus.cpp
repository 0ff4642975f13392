// The print menu.
#include "printing/procedures.h"

namespace talvex {

// Builds the print menu once and hands out the same object on later calls. Each item has its own
// procedure, so reordering changes no behaviour. Items start 15 columns apart; a sixth would begin
// at 79, outside the 78-column window.
const engines::MenuDef& MNURPT_MENU() {
  static const engines::MenuDef menu{.name = "MNURPT",
                                     .row = 20, .col = 2, .rows = 5, .cols = 78,
                                     .title = "",
                                     .width = 12,
                                     .items = {{"Full QSL", 3, 4, RPTQSL}, {"QSL Label", 3, 19, RPTLBL},
                                               {"QSL Memo", 3, 34, RPTMEM}, {"Envelope", 3, 49, RPTENV},
                                               {"Logbook", 3, 64, UPDRPTLOG}}};
  return menu;
}

void MNURPT(data::Program& p) { engines::run_menu(p, MNURPT_MENU()); }

}  // namespace talvex
