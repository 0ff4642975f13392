// The menus of the reference files and the defaults.
#include "reference/procedures.h"

namespace talvex {

// Both entries open a further menu instead of a table, so a country or IOTA list is reached in two
// steps.
const engines::MenuDef& MNUGEO_MENU() {
  static const engines::MenuDef menu{"MNUGEO", 10, 46, 10, 31, "GEOGRAPHICAL", 13,
                                     {{"Countries", 4, 3, MNUCOU}, {"IOTA", 7, 3, MNUIOT}}};
  return menu;
}

const engines::MenuDef& MNUCOU_MENU() {
  // The two entries open the same file under different keys. Their procedures set the order, so
  // the menu passes nothing on.
  static const engines::MenuDef menu{"MNUCOU", 12, 31, 10, 31, "COUNTRIES", 13,
                                     {{"By Country", 4, 3, TBLCOU1}, {"By Division", 7, 3, TBLCOU2}}};
  return menu;
}

const engines::MenuDef& MNUIOT_MENU() {
  static const engines::MenuDef menu{"MNUIOT", 15, 31, 10, 31, "IOTA", 13,
                                     {{"By Id", 4, 3, TBLIOT1}, {"By Group", 7, 3, TBLIOT2}}};
  return menu;
}

const engines::MenuDef& MNUFRQ_MENU() {
  // Nine rows high, one less than the menus above, so the entries start at row 3 instead of 4.
  static const engines::MenuDef menu{"MNUFRQ", 11, 45, 9, 32, "FREQUENCIES", 14,
                                     {{"By Frequency", 3, 3, TBLFRQ1}, {"By Channel", 6, 3, TBLFRQ2}}};
  return menu;
}

const engines::MenuDef& MNUDEF_MENU() {
  // Three entries at the same spacing of three rows reach row 9, hence the height of 12.
  static const engines::MenuDef menu{"MNUDEF", 11, 46, 12, 31, "DEFAULTS", 13,
                                     {{"Options", 3, 3, UPDSYS}, {"MyCalls", 6, 3, TBLMYC},
                                      {"Equipment", 9, 3, TBLEQU}}};
  return menu;
}

// These wrappers have the signature a menu entry calls, which is what lets MNUCOU and MNUIOT be
// entries of MNUGEO.
void MNUGEO(data::Program& p) { engines::run_menu(p, MNUGEO_MENU()); }
void MNUCOU(data::Program& p) { engines::run_menu(p, MNUCOU_MENU()); }
void MNUIOT(data::Program& p) { engines::run_menu(p, MNUIOT_MENU()); }
void MNUFRQ(data::Program& p) { engines::run_menu(p, MNUFRQ_MENU()); }
void MNUDEF(data::Program& p) { engines::run_menu(p, MNUDEF_MENU()); }

}  // namespace talvex
