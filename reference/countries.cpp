// Countries: the tables by name (TBLCOU1) and by division (TBLCOU2), and the form UPDCOU.
// COU.ID is given by the tables (highest + 1); ITU_ZONE and the analysis fields travel through
// a change untouched in the buffer.
#include "engines/browse.h"
#include "reference/country_row.h"
#include "reference/forms.h"
#include "reference/procedures.h"
#include "reference/screens.h"
#include "runtime/text/picture.h"

namespace talvex {

// Two browse tables and an update form work on one country buffer, p.COU. An Order picks the key,
// search field, tag and title, and country_table adds what both orders share before run_table
// takes over. The row callback formats the record the buffer holds when it is called, and UPDCOU,
// handed over as the update procedure, edits that same buffer. Headings and row values are placed
// separately, so their columns must be changed together.
std::vector<engines::Column> reference::country_columns() {
  return {{4, "Country", 25}, {30, "Div", 3}, {34, "Continent", 10}, {45, "WAZ-Zone", 10}};
}

// Positions are window columns, not offsets: the row starts at column 4, so the division at 30
// lands 26 characters in. WAZ_ZONE ends at column 54, and values a caller appends belong after it.
engines::RowText reference::country_row(const data::CountryRecord& c, int width) {
  engines::RowText row(4, width);
  row.put(4, c.COUNTRY)
      .put(30, text::format_number(c.DIVISION, {.digits = 3}))
      .put(34, c.CONTINENT)
      .put(45, c.WAZ_ZONE);
  return row;
}

namespace {

enum class Order { ByCountry, ByDivision };

engines::Frame country_frame(Order order) {
  bool by_name = order == Order::ByCountry;
  return engines::table_frame(
      by_name ? "TBLCOU1" : "TBLCOU2", 
      {.row = 4, .col = 12, .rows = 20, .cols = 58, .attr = console::kTableAttr}, 25,
      by_name ? "COUNTRY TABLE (Sorted by Country)" : "COUNTRY TABLE (Sorted by Division)",
      reference::country_columns(), reference::key_help(16, 9, 10, true));
}

engines::Table country_table(data::Program& p, Order order) {
  bool by_name = order == Order::ByCountry;
  engines::Table t;
  t.frame = country_frame(order);
  t.file = &p.COU;
  // The key and its component name the same field and have to switch together. The search field
  // stands one blank after its label: 18 characters from column 4 put it at 23, the 19 of the
  // other label at 24.
  if (by_name) {
    t.key = p.COU.COUNTRY_KY;
    t.components = {&p.COU.COUNTRY};
    t.search = {.label = {6, 4, "Search by Country:"}, .row = 6, .col = 23, .length = 25};
  } else {
    t.key = p.COU.DIVISION_KY;
    t.components = {&p.COU.DIVISION};
    t.search = {.label = {6, 4, "Search by Division:"},
                .row = 6,
                .col = 24,
                .length = 3,
                .picture = console::NumberPicture{.digits = 3}};
  }
  t.list = {.row = 9, .col = 4, .rows = 5, .width = 52};
  // The width of 52 repeats the list's, and p is captured by reference, so it must outlive the
  // table.
  t.row = [&p] { return reference::country_row(p.COU, 52).str(); };
  t.update = UPDCOU;
  // Numbering goes by the ID key in both orders, whichever key the browse uses.
  t.numbering = engines::Table::Numbering{p.COU.ID_KY, p.COU.ID};
  return t;
}

}  // namespace

engines::Frame TBLCOU1_FRAME() { return country_frame(Order::ByCountry); }
void TBLCOU1(data::Program& p) { engines::run_table(p, country_table(p, Order::ByCountry)); }
void TBLCOU2(data::Program& p) { engines::run_table(p, country_table(p, Order::ByDivision)); }

void UPDCOU(data::Program& p) {
  engines::Form f = engines::form(
      "UPDCOU", "UPDATE COUNTRY", p.COU, "COUNTRY",
      {.window = {.row = 3, .col = 17, .rows = 21, .cols = 49, .attr = console::kFormAttr},
       .message_col = 10,
       .footer = {.row = 18, .col = 6, .text = engines::kFormFooter},
       .end_col = 5});
  auto label = [](std::string_view text) { return engines::dotted(text, 5, 18); };
  // The name is the one required field; the division has no uniqueness check, so it may repeat.
  f.fields = {
      engines::string_field(8, 20, p.COU.COUNTRY, 25)
          .label(8, 5, label("Country"))
          .help("COUCOUNT")
          .required(),
      engines::number_field(10, 20, p.COU.DIVISION, {.digits = 3})
          .label(10, 5, label("Division"))
          .help("COUDIVIS"),
      engines::string_field(12, 20, p.COU.CONTINENT, 10)
          .label(12, 5, label("Continent"))
          .help("COUCONTI"),
      engines::string_field(14, 20, p.COU.WAZ_ZONE, 10)
          .label(14, 5, label("WAZ-Zone"))
          .help("COUWAZZO"),
  };
  engines::run_form(p, f);
}

}  // namespace talvex
