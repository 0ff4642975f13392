// The columns every country table opens with, shared by the reference tables and the country
// statistics, which add their counters after them.
#pragma once
#include <vector>

#include "data/reference.h"
#include "engines/browse.h"
#include "engines/skeleton.h"

namespace talvex::reference {

// Country, Div, Continent and WAZ-Zone, from window column 4.
std::vector<engines::Column> country_columns();
// The country's values in those columns, on a row of width characters from column 4.
engines::RowText country_row(const data::CountryRecord& c, int width);

}  // namespace talvex::reference
