// IOTA references: the full-screen tables by reference (TBLIOT1) and by group (TBLIOT2), and the
// form UPDIOT. Both keys allow repeats and neither field is checked.
#include "engines/browse.h"
#include "reference/forms.h"
#include "reference/procedures.h"
#include "reference/screens.h"

namespace talvex {
namespace {

// Browses the IOTA buffer, p.IOT, by reference or by group and edits it through UPDIOT. The Order
// chooses the key, its component and the search field, while both tables share the list, the row
// callback and the update procedure. No numbering is set, since the Id is text typed in the form.
enum class Order { ById, ByGroup };

engines::Frame iota_frame(Order order) {
  bool by_id = order == Order::ById;
  return engines::table_frame(by_id ? "TBLIOT1" : "TBLIOT2",
                              {.row = 1, .col = 1, .rows = 25, .cols = 80, .attr = console::kTableAttr}, 37,
                              by_id ? "IOTA TABLE (Sorted by Id)" : "IOTA TABLE (Sorted by Group)",
                              {{4, "Id", 6}, {11, "Group", 67}}, reference::key_help(22, 21, 27));
}

engines::Table iota_table(data::Program& p, Order order) {
  bool by_id = order == Order::ById;
  engines::Table t;
  t.frame = iota_frame(order);
  t.file = &p.IOT;
  if (by_id) {
    t.key = p.IOT.ID_KY;
    t.components = {&p.IOT.ID};
    t.search = {.label = {6, 4, "Search by Id:"}, .row = 6, .col = 18, .length = 6};
  } else {
    t.key = p.IOT.GROUP_KY;
    t.components = {&p.IOT.GROUP};
    // The search field is as long as the whole group column, 67 characters from 11 to 77, which
    // leaves room for just a short label before it.
    t.search = {.label = {6, 4, "Group:"}, .row = 6, .col = 11, .length = 67};
  }
  t.list = {.row = 9, .col = 4, .rows = 11, .width = 74};
  // Id fills 4 to 9 and the group 11 to 77, exactly the 74 characters from column 4; a wider field
  // would need the list width raised too.
  t.row = [&p] { return engines::RowText(4, 74).put(4, p.IOT.ID).put(11, p.IOT.GROUP).str(); };
  t.update = UPDIOT;
  return t;
}

}  // namespace

engines::Frame TBLIOT1_FRAME() { return iota_frame(Order::ById); }
void TBLIOT1(data::Program& p) { engines::run_table(p, iota_table(p, Order::ById)); }
void TBLIOT2(data::Program& p) { engines::run_table(p, iota_table(p, Order::ByGroup)); }

void UPDIOT(data::Program& p) {
  engines::Form f = engines::form(
      "UPDIOT", "UPDATE IOTA", p.IOT, "IOTA",
      {.window = {.row = 5, .col = 1, .rows = 17, .cols = 80, .attr = console::kFormAttr},
       .message_col = 26,
       .footer = {.row = 14, .col = 22, .text = engines::kFormFooter},
       .end_col = 4});
  // The dotted "Id" label is given the span from column 4 to 9, the six cells "Group:" takes, so
  // both fields start at 11.
  f.fields = {
      engines::string_field(8, 11, p.IOT.ID, 6)
          .label(8, 4, engines::dotted("Id", 4, 9))
          .help("IOTID"),
      engines::string_field(10, 11, p.IOT.GROUP, 67).label(10, 4, "Group:").help("IOTGROUP"),
  };
  engines::run_form(p, f);
}

}  // namespace talvex
