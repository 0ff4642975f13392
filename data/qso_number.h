// The QSO numbers of new contacts: the highest in the log, and the add that takes the next free
// number when the one it was given has been taken meanwhile (by another position of a shared
// log, which adds contacts while this one types or imports).
#pragma once
#include <cstdint>

#include "data/logbook.h"

namespace talvex::data {

// The highest QSO number, 0 for an empty log; -1 when the log could not be read (error set).
// The buffer holds what the read left.
int32_t highest_qso(LogFile& log);

// The number after the highest QSO number, read afresh, with the buffer kept as it was and no
// record current (as for a new contact); 0 when the log could not be read (error set).
int32_t next_free_qso(LogFile& log);

// Adds the buffer as a new contact. When its QSO number is taken, reads the highest afresh and
// tries the next one, none beyond highest_allowed, up to 50 times (a try is lost only to another
// add of the same moment, so the bound is met only under a flood of them); any other failure (a
// duplicate of another unique key among them) is the add's. The buffer keeps the contact, with
// the number it was last tried under; the error state is the last add's. True when it was added.
bool add_contact(LogFile& log, int32_t highest_allowed);

}  // namespace talvex::data
