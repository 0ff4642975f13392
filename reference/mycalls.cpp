// Own callsigns: the table TBLMYC and the form UPDMYC; a callsign is stored once, whatever its
// letter case (the key ignores it).
#include "engines/browse.h"
#include "reference/forms.h"
#include "reference/procedures.h"
#include "reference/screens.h"

namespace talvex {

void TBLMYC(data::Program& p) {
  engines::Table t;
  t.frame = engines::table_frame("TBLMYC", {4, 16, 20, 50, engines::kTableAttr}, 0,
                                   "MYCALL TABLE", {{19, "Callsign", 13}}, reference::key_help(16, 5, 12));
  t.file = &p.MYC;
  t.key = p.MYC.CALLSIGN_KY;
  t.components = {&p.MYC.CALLSIGN};
  t.search = {{6, 9, "Search by Callsign:"}, 6, 29, 13};
  t.list = {9, 19, 5, 13};
  t.row = [&p] { return p.MYC.CALLSIGN; };
  t.update = UPDMYC;
  engines::run_table(p, t);
}

void UPDMYC(data::Program& p) {
  engines::Form f = engines::form("UPDMYC", "UPDATE MYCALL", p.MYC, "MYCALL",
                                    {{6, 18, 15, 47, engines::kFormAttr}, 9, {12, 5, engines::kFormFooter}, 13});
  f.fields = {engines::capitals_field(8, 23, p.MYC.CALLSIGN, 13)
                  .label(8, 13, "Callsign:")
                  .help("MYCMYCAL")
                  .unique(p.MYC, p.MYC.CALLSIGN_KY)};
  engines::run_form(p, f);
}

}  // namespace talvex
