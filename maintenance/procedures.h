// The analysis and maintenance procedures that other families call.
#pragma once
#include "data/program.h"
#include "engines/menu.h"

namespace talvex {

// The reindex menu and its description. Every item calls REINDEX, which reads the chosen item
// number (1 logbook, 2 country, 3 frequency, 4 IOTA, 5 equipment, 6 own callsigns) from
// Console::chosen().
void MNUREIDX(data::Program& p);
const engines::MenuDef& MNUREIDX_MENU();
void REINDEX(data::Program& p);

// The country statistics table of the log analysis, and the analysis its F2 runs: the four
// counters of every country rebuilt from the logbook in one transaction, the totals in MEM.
void TBLCOU1A(data::Program& p);
void ANALYZE(data::Program& p);

}  // namespace talvex
