// The logbook procedures that other families call.
#pragma once
#include "data/program.h"
#include "engines/menu.h"

namespace talvex {

// The logbook menu and its description.
void MNULOG(data::Program& p);
const engines::MenuDef& MNULOG_MENU();

// The logbook tables by QSO number, callsign and operator.
void TBLLOG1(data::Program& p);
void TBLLOG2(data::Program& p);
void TBLLOG3(data::Program& p);

}  // namespace talvex
