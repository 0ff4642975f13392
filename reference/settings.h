// The field numbers of the station settings form UPDSYS, in screen order: its description
// states each field's number with them.
#pragma once

namespace talvex::updsys {

enum Field : int {
  FIRST = 1,
  CALLSIGN = 2,
  OPERATOR = 3,
  ADDRESS = 4,
  PROVINCE = 5,
  POSTAL_CODE = 6,
  POSTAL_NAME = 7,
  COUNTRY = 8,
  MASTER_SOUND = 9,
  UTC_LOCAL = 10,
  DEF_MODE = 11,
  DEF_EQUIPMENT = 12,
  QSL_INFO1 = 13,
  QSL_INFO2 = 14,
  QSL_INFO3 = 15,
  QSL_INFO4 = 16,
  DEF_QSL_TEXT = 17,
  CREATE_MODE = 18,
  RPT_LOG = 19,
  RPT_QSL = 20,
  RPT_MEM = 21,
  RPT_LBL = 22,
  RPT_ENV = 23,
  LAST = 24,
  CONFIRM = 25,
};

}  // namespace talvex::updsys
