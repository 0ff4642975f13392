// The printouts' skeleton with the shared services of the program.
#include "printing/printout.h"

#include "services/messages.h"

namespace talvex {

bool run_printout(data::Program& p, const engines::Printout& printout) {
  return engines::run_report(p, printout, {.morse = MORSE, .message = MSG});
}

}  // namespace talvex
