// The logbook procedures that other families call.
#pragma once
#include "data/program.h"
#include "engines/menu.h"

namespace talvex {

// The logbook menu and its description.
void MNULOG(data::Program& p);
const engines::MenuDef& MNULOG_MENU();

// The logbook tables by QSO number, callsign and operator, which add, change and delete
// contacts through UPDLOG; and the view-only table of the contacts of the country in the
// country buffer (COU:ID).
void TBLLOG1(data::Program& p);
void TBLLOG2(data::Program& p);
void TBLLOG3(data::Program& p);
void TBLLOG4(data::Program& p);

// The QSO entry form: ACTION 1 adds the contact in the buffer (its new number in LOG:QSO_ID),
// 2 changes and 3 deletes the contact read into it.
void UPDLOG(data::Program& p);

// The stamps: TBLLOG_Q on F2 (QSL sent) or F3 (QSL received) of a logbook table rewrites the
// contact in the buffer with today's date; UPDLOG_Q on F2 of the entry form sets the end time.
// Both tell the keys apart by the last key and refuse, with an error message, to overwrite a
// value already set.
void TBLLOG_Q(data::Program& p);
void UPDLOG_Q(data::Program& p);

// F5 and F6 of the logbook tables: every QSL card (F5) or QSL label (F6) that is due, printed in
// one printout, then stamped as sent today when the operator agrees.
void print_due_cards(data::Program& p);
void print_due_labels(data::Program& p);

// The memo window of the entry form: edits LOG:MEMO in the buffer (ACTION 0 when finished).
void UPDLOG_M(data::Program& p);
// The other ADIF fields of the contact in the entry form's buffer, read only (Shift-F3).
void UPDLOG_A(data::Program& p);

}  // namespace talvex
