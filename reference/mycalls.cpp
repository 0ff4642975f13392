// Own callsigns: the table TBLMYC and the form UPDMYC; a callsign is stored once, whatever its
// letter case (the key ignores it).
#include "engines/browse.h"
#include "reference/forms.h"
#include "reference/procedures.h"
#include "reference/screens.h"

namespace talvex {

// Lists the own callsigns by their key and edits them in a one-field form. Table and form share
// the buffer p.MYC: the row callback shows the callsign it holds, and UPDMYC, handed over as the
// update procedure, changes it there.
void TBLMYC(data::Program& p) {
  engines::Table t;
  t.frame = engines::table_frame("TBLMYC",
                                 {.row = 4, .col = 16, .rows = 20, .cols = 50, .attr = console::kTableAttr}, 0,
                                   "MYCALL TABLE", {{19, "Callsign", 13}}, reference::key_help(16, 5, 12));
  t.file = &p.MYC;
  t.key = p.MYC.CALLSIGN_KY;
  t.components = {&p.MYC.CALLSIGN};
  t.search = {.label = {6, 9, "Search by Callsign:"}, .row = 6, .col = 29, .length = 13};
  t.list = {.row = 9, .col = 19, .rows = 5, .width = 13};
  // With a single column as wide as the list, 13 characters, the callsign is the row itself and
  // needs no RowText.
  t.row = [&p] { return p.MYC.CALLSIGN; };
  t.update = UPDMYC;
  engines::run_table(p, t);
}

void UPDMYC(data::Program& p) {
  engines::Form f = engines::form(
      "UPDMYC", "UPDATE MYCALL", p.MYC, "MYCALL",
      {.window = {.row = 6, .col = 18, .rows = 15, .cols = 47, .attr = console::kFormAttr},
       .message_col = 9,
       .footer = {.row = 12, .col = 5, .text = engines::kFormFooter},
       .end_col = 13});
  // Uniqueness is checked through the same key the table browses by, so a callsign differing just
  // in letter case counts as a duplicate.
  f.fields = {engines::capitals_field(8, 23, p.MYC.CALLSIGN, 13)
                  .label(8, 13, "Callsign:")
                  .help("MYCMYCAL")
                  .unique(p.MYC, p.MYC.CALLSIGN_KY)};
  engines::run_form(p, f);
}

}  // namespace talvex
