// The countries kept for rows and lines: read from the file once, read again once the file has
// changed, and the buffer filled as a read fills it.
#include <gtest/gtest.h>

#include "data/lookups.h"
#include "runtime/console/console.h"
#include "runtime/text/strings.h"
#include "tests/support/script_backend.h"
#include "tests/support/temp_station.h"

namespace talvex::data {
namespace {

TEST(KnownCountries, KeptUntilTheCountryFileChanges) {
  testing::TempStation station;
  console::ScriptBackend script;
  console::Console con(script);
  Program p(con, station.root());
  p.COU.create();
  p.COU.clear();
  p.COU.ID = 1;
  p.COU.COUNTRY = "Norway";
  p.COU.add();
  ASSERT_EQ(p.COU.error_code(), 0) << p.COU.error_text();

  KnownCountries known;
  auto name = [&](int16_t id) { return known.read(p, id) ? std::string(text::trim(p.COU.COUNTRY)) : "(none)"; };
  EXPECT_EQ(name(1), "Norway");
  EXPECT_EQ(name(2), "(none)");
  EXPECT_EQ(p.COU.ID, 0);  // cleared, as a failed read leaves it
  EXPECT_EQ(name(1), "Norway");

  p.COU.ID = 1;
  p.COU.read(p.COU.ID_KY);
  p.COU.COUNTRY = "Norge";
  p.COU.put();
  p.COU.clear();
  p.COU.ID = 2;
  p.COU.COUNTRY = "Sweden";
  p.COU.add();
  EXPECT_EQ(name(1), "Norge");
  EXPECT_EQ(name(2), "Sweden");

  p.COU.read(p.COU.ID_KY);
  p.COU.remove();
  EXPECT_EQ(name(2), "(none)");
}

}  // namespace
}  // namespace talvex::data
