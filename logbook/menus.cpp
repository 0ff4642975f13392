// The logbook menu.
#include "logbook/procedures.h"

namespace talvex {

const engines::MenuDef& MNULOG_MENU() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and MNULOG shares one description with other callers.
  static const engines::MenuDef menu{"MNULOG", 6, 23, 15, 18, "LOGBOOK", 13,
                                     {{"by QSO Id", 6, 3, TBLLOG1},
                                      {"by Callsign", 9, 3, TBLLOG2},
                                      {"by Operator", 12, 3, TBLLOG3}}};
  return menu;
}

void MNULOG(data::Program& p) { engines::run_menu(p, MNULOG_MENU()); }

}  // namespace talvex
