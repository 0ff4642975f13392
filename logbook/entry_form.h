// The field numbers of the QSO entry form UPDLOG, in screen order: its description states each
// field's number with them, and its completion code names the fields it sends the cursor to.
#pragma once

namespace talvex::updlog {

enum Field : int {
  FIRST = 1,
  QSO_ID = 2,
  DATE = 3,
  START_TIME = 4,
  END_TIME = 5,
  CALLSIGN = 6,
  OPERATOR = 7,
  ADDRESS = 8,
  PROVINCE = 9,
  POSTAL_CODE = 10,
  POSTAL_NAME = 11,
  COUNTRY = 12,
  DIVISION = 13,
  IOTA = 14,
  MYCALL = 15,
  FREQUENCY = 16,
  CHANNEL = 17,
  SUFFIX = 18,
  MODE = 19,
  TX_RST = 20,
  RX_RST = 21,
  QSB = 22,
  QRM = 23,
  QRN = 24,
  CONDS = 25,
  EQUIPMENT = 26,
  QSL = 27,
  TX_QSL = 28,
  RX_QSL = 29,
  QSL_TEXT = 30,
  LAST = 31,
  CONFIRM = 32,
};

}  // namespace talvex::updlog
