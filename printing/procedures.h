// The printing procedures that other families call.
#pragma once
#include "data/program.h"
#include "engines/menu.h"

namespace talvex {

// The print menu of the logbook tables, and its description.
void MNURPT(data::Program& p);
const engines::MenuDef& MNURPT_MENU();

// The full QSL card, the QSL label, the memo sheet and the envelope of the contact in the logbook
// buffer; the date-range form of the logbook listing.
void RPTQSL(data::Program& p);
void RPTLBL(data::Program& p);
void RPTMEM(data::Program& p);
void RPTENV(data::Program& p);
void UPDRPTLOG(data::Program& p);

}  // namespace talvex
