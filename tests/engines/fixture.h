// A station with a country file over a scripted console, and small test descriptions of a
// country form and table, for the engine tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/program.h"
#include "engines/browse.h"
#include "engines/form.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/text/strings.h"
#include "tests/support/script_backend.h"
#include "tests/support/temp_station.h"

namespace talvex::engines::testing {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    p.COU.create();
    EXPECT_EQ(p.COU.error_code(), 0) << p.COU.error_text();
  }

  void add_country(int16_t id, std::string_view name, int16_t division = 0, std::string_view continent = "EU") {
    p.COU.clear();
    p.COU.ID = id;
    p.COU.COUNTRY = name;
    p.COU.DIVISION = division;
    p.COU.CONTINENT = continent;
    p.COU.add();
    ASSERT_EQ(p.COU.error_code(), 0) << p.COU.error_text();
  }

  // The names of the file in name order, trailing blanks removed.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    p.COU.set_position(p.COU.COUNTRY_KY);
    for (p.COU.next(); p.COU.error_code() == 0; p.COU.next()) out.emplace_back(text::clip(p.COU.COUNTRY));
    return out;
  }

  // The screen row as shown, trailing blanks removed.
  std::string screen_row(int row, int col = 1, int length = 80) {
    return std::string(text::clip(script.screen().text(row, col, length)));
  }

  int beeps() const { return static_cast<int>(script.tones().size()); }

  ::talvex::testing::TempStation station;
  console::ScriptBackend script;
  console::Console con{script};
  data::Program p{con, station.root()};
};

// A country form: 2 ID (unique, when asked), 3 COUNTRY (required), 4 DIVISION (0..500),
// 5 CONTINENT (one of six), 6 the last field, 7 the delete confirmation. The window stands at
// screen row 3, column 17, so window row r, column c is screen row r + 2, column c + 16.
inline Form country_form(data::Program& p, bool unique_id = true) {
  Form f;
  f.frame = {.tag = "UPDTEST", .window = {3, 17, 21, 49, 0x5F}, .title = "UPDATE COUNTRY",
             .texts = {{18, 6, "Ctrl-Enter = Accept, Ctrl-Esc = Abort."}}};
  f.file = &p.COU;
  f.message_row = 4;
  f.message_col = 10;
  FormField id = number_field(6, 20, p.COU.ID, {.digits = 3}).label(6, 5, "Id...........:");
  if (unique_id) id.unique(p.COU, p.COU.ID_KY);
  f.fields = {
      id,
      string_field(8, 20, p.COU.COUNTRY, 25).label(8, 5, "Country......:").help("COUCOUNT").required(),
      number_field(10, 20, p.COU.DIVISION, {.digits = 3}).label(10, 5, "Division.....:").range(0, 500),
      string_field(12, 20, p.COU.CONTINENT, 10).label(12, 5, "Continent....:")
          .one_of({"EU", "AS", "AF", "NA", "SA", "OC"}),
  };
  f.end_row = 14;
  f.end_col = 47;
  f.write_failure = {"Ved oppretting til COUNTRY", "Ved endring i COUNTRY", "Ved sletting fra COUNTRY"};
  return f;
}

// Screen row and column of a field of country_form (window row r, column 20).
constexpr int form_row(int window_row) { return window_row + 2; }
constexpr int kFormFieldCol = 36;

}  // namespace talvex::engines::testing

namespace talvex::engines::testing {

// A country table by name (or by division) with 5 rows: the window stands at screen row 4,
// column 12; list row i is screen row 11 + i from column 15.
inline Table country_table(data::Program& p, bool by_division = false) {
  Table t;
  t.frame = {.tag = "TBLTEST", .window = {4, 12, 20, 58, 0x3B}, .title = "COUNTRY TABLE",
             .texts = {{7, 4, "Country"}, {7, 30, "Div"}, {8, 4, rule(25)}, {8, 30, rule(3)}}};
  t.file = &p.COU;
  if (by_division) {
    t.key = p.COU.DIVISION_KY;
    t.components = {&p.COU.DIVISION};
    t.search = {.label = {6, 4, "Search by Division:"}, .row = 6, .col = 24, .length = 3};
  } else {
    t.key = p.COU.COUNTRY_KY;
    t.components = {&p.COU.COUNTRY};
    t.search = {.label = {6, 4, "Search by Country:"}, .row = 6, .col = 23, .length = 25};
  }
  t.list = {.row = 9, .col = 4, .rows = 5, .width = 52};
  t.row = [&p] {
    return RowText(4, 52).put(4, p.COU.COUNTRY).put(30, format_number(p.COU.DIVISION, {.digits = 3})).str();
  };
  t.numbering = Table::Numbering{p.COU.ID_KY, p.COU.ID};
  return t;
}

constexpr int kListRow = 12, kListCol = 15, kRows = 5;

}  // namespace talvex::engines::testing
