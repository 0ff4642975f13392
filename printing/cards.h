// The printouts of one contact that a card goes with, the full QSL card and the QSL label, in two
// forms: as the printout of the contact in the logbook buffer, and as that contact's part alone,
// which a printout of many contacts prints for each of them.
#pragma once
#include <functional>

#include "data/program.h"
#include "engines/report.h"

namespace talvex {

struct ContactPrintout {
  engines::Printout printout;  // the printout of the contact in the logbook buffer
  // Its lookups and sections for the contact in the logbook buffer, printed through run (without
  // the printout's Morse "K").
  std::function<void(data::Program&, engines::ReportRun&)> contact;
};

ContactPrintout qsl_card_printout(data::Program& p);
ContactPrintout qsl_label_printout(data::Program& p);

}  // namespace talvex
