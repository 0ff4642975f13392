// The logbook listing's report, which UPDRPTLOG runs for the range it asks for.
#pragma once
#include "data/program.h"

namespace talvex {

// Prints the contacts dated MEM:FROM_DATE to MEM:TO_DATE (both included) in date order to the log
// device. The logbook buffer holds the same contact afterwards as before.
void RPTLOG(data::Program& p);

}  // namespace talvex
