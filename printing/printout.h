// Runs a printout on the report engine with the shared services: Morse "R" at the start and the
// message that tells a failed write.
#pragma once
#include "data/program.h"
#include "engines/report.h"

namespace talvex {

// True when printed whole (engines::run_report).
bool run_printout(data::Program& p, const engines::Printout& printout);

}  // namespace talvex
