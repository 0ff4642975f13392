// The menus of the reference files and the defaults.
#include "reference/procedures.h"

namespace talvex {

// Describes five menus and runs them through the menu engine. Each description is a function-local
// static, built at its first call and returned by reference, so it stays valid until the program
// ends. Items hold the procedure to call: the geographical menu leads to the country and IOTA
// menus, and those lead to the tables.
const engines::MenuDef& MNUGEO_MENU() {
  static const engines::MenuDef menu{.name = "MNUGEO",
                                     .row = 10, .col = 46, .rows = 10, .cols = 31,
                                     .title = "GEOGRAPHICAL",
                                     .width = 13,
                                     .items = {{"Countries", 4, 3, MNUCOU}, {"IOTA", 7, 3, MNUIOT}}};
  return menu;
}

// The window spans columns 31 to 61 and so covers the left part of its parent's, which spans 46 to
// 76.
const engines::MenuDef& MNUCOU_MENU() {
  static const engines::MenuDef menu{.name = "MNUCOU",
                                     .row = 12, .col = 31, .rows = 10, .cols = 31,
                                     .title = "COUNTRIES",
                                     .width = 13,
                                     .items = {{"By Country", 4, 3, TBLCOU1}, {"By Division", 7, 3, TBLCOU2}}};
  return menu;
}

// It opens three rows below the countries menu, as its item stands three rows lower in the parent:
// 7 against 4.
const engines::MenuDef& MNUIOT_MENU() {
  static const engines::MenuDef menu{.name = "MNUIOT",
                                     .row = 15, .col = 31, .rows = 10, .cols = 31,
                                     .title = "IOTA",
                                     .width = 13,
                                     .items = {{"By Id", 4, 3, TBLIOT1}, {"By Group", 7, 3, TBLIOT2}}};
  return menu;
}

// Width and window are each one cell larger than in the other menus, 14 and 32 against 13 and 31.
const engines::MenuDef& MNUFRQ_MENU() {
  static const engines::MenuDef menu{.name = "MNUFRQ",
                                     .row = 11, .col = 45, .rows = 9, .cols = 32,
                                     .title = "FREQUENCIES",
                                     .width = 14,
                                     .items = {{"By Frequency", 3, 3, TBLFRQ1}, {"By Channel", 6, 3, TBLFRQ2}}};
  return menu;
}

// The third item, on row 9, is why this window has 12 rows. Options opens the settings form
// directly, the other two a table.
const engines::MenuDef& MNUDEF_MENU() {
  static const engines::MenuDef menu{.name = "MNUDEF",
                                     .row = 11, .col = 46, .rows = 12, .cols = 31,
                                     .title = "DEFAULTS",
                                     .width = 13,
                                     .items = {{"Options", 3, 3, UPDSYS}, {"MyCalls", 6, 3, TBLMYC},
                                               {"Equipment", 9, 3, TBLEQU}}};
  return menu;
}

void MNUGEO(data::Program& p) { engines::run_menu(p, MNUGEO_MENU()); }
void MNUCOU(data::Program& p) { engines::run_menu(p, MNUCOU_MENU()); }
void MNUIOT(data::Program& p) { engines::run_menu(p, MNUIOT_MENU()); }
void MNUFRQ(data::Program& p) { engines::run_menu(p, MNUFRQ_MENU()); }
void MNUDEF(data::Program& p) { engines::run_menu(p, MNUDEF_MENU()); }

}  // namespace talvex
