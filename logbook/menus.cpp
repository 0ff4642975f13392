// The logbook menu.
#include "logbook/procedures.h"

namespace talvex {

// Hands out one shared, constant definition by reference, so callers can keep the reference after
// the call returns.
const engines::MenuDef& MNULOG_MENU() {
  // Built on the first call only; without static the returned reference would dangle.
  static const engines::MenuDef menu{.name = "MNULOG",
                                     .row = 6, .col = 23, .rows = 15, .cols = 18,
                                     .title = "LOGBOOK",
                                     .width = 13,
                                     .items = {{"by QSO Id", 6, 3, TBLLOG1},
                                               {"by Callsign", 9, 3, TBLLOG2},
                                               {"by Operator", 12, 3, TBLLOG3}}};
  return menu;
}

// Runs the definition above, so a change to its items shows here too.
void MNULOG(data::Program& p) { engines::run_menu(p, MNULOG_MENU()); }

}  // namespace talvex
