// The descriptions of the four logbook tables, which TBLLOG1 to TBLLOG4 run; tests change a
// description's form or extra keys before running it.
#pragma once
#include "data/program.h"
#include "engines/browse.h"

namespace talvex::logbook {

enum class LogOrder {
  ByQsoId,     // TBLLOG1
  ByCallsign,  // TBLLOG2
  ByOperator,  // TBLLOG3
  ByCountry,   // TBLLOG4: the contacts of the country in COU:ID, view only
};

engines::Table logbook_table(data::Program& p, LogOrder order);

}  // namespace talvex::logbook
