// Row builders place columns by window column and cut what runs past the row.
#include <gtest/gtest.h>

#include "engines/browse.h"
#include "engines/form.h"

namespace talvex::engines {
namespace {

TEST(RowText, PlacesColumnsByWindowColumnAndCutsAtTheRowsEnd) {
  int16_t division = 7;
  RowText row(4, 12);
  row.put(4, "ABC").put(10, format_number(division, {.digits = 3})).put(14, "XYZW").put(2, "no");
  EXPECT_EQ(row.str(), "ABC     7 XY");
}

}  // namespace
}  // namespace talvex::engines
