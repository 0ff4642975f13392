// A station of its own with its eight files created and open, the reference records a contact
// can name, and a contact's fields by name for comparing whole contacts.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/program.h"
#include "exchange/mapping.h"
#include "runtime/text/strings.h"
#include "tests/support/temp_station.h"

namespace talvex::exchange::testing {

// Every field of a contact, texts as stored (UTF-8, no trailing blanks).
inline std::map<std::string, std::string> fields_of(const data::LogRecord& r) {
  // Takes every integer width the record uses and gives decimal text, so numbers and texts fit in
  // one map.
  auto n = [](int64_t v) { return std::to_string(v); };
  // Tests compare whole maps, so a field added to LogRecord must be added here too, or a
  // difference in it goes unnoticed.
  return {{"QSO_ID", n(r.QSO_ID)},
          {"MYCALL", stored_text(r.MYCALL)},
          {"DATE", n(r.DATE)},
          {"START_TIME", n(r.START_TIME)},
          {"END_TIME", n(r.END_TIME)},
          {"FREQUENCY", n(r.FREQUENCY)},
          {"MODE", stored_text(r.MODE)},
          {"TX_RST", stored_text(r.TX_RST)},
          {"RX_RST", stored_text(r.RX_RST)},
          {"QSB", stored_text(r.QSB)},
          {"QRM", stored_text(r.QRM)},
          {"QRN", stored_text(r.QRN)},
          {"CONDS", stored_text(r.CONDS)},
          {"CALLSIGN", stored_text(r.CALLSIGN)},
          {"OPERATOR", stored_text(r.OPERATOR)},
          {"ADDRESS", stored_text(r.ADDRESS)},
          {"PROVINCE", stored_text(r.PROVINCE)},
          {"POSTAL_CODE", stored_text(r.POSTAL_CODE)},
          {"POSTAL_NAME", stored_text(r.POSTAL_NAME)},
          {"COU_ID", n(r.COU_ID)},
          {"IOT_ID", stored_text(r.IOT_ID)},
          {"QSL_TEXT", stored_text(r.QSL_TEXT)},
          {"QSL", stored_text(r.QSL)},
          {"TX_QSL", n(r.TX_QSL)},
          {"RX_QSL", n(r.RX_QSL)},
          {"EQU_ID", n(r.EQU_ID)},
          {"MEMO", stored_text(r.MEMO)}};
}

class Station {
 public:
  // The members are built before this body runs, so the directory exists when the files are
  // created. A failed create() is reported with its path, but the loop goes on to the next file.
  Station() {
    for (files::RecordFile* f : files.files_in_opening_order()) {
      f->create();
      EXPECT_EQ(f->error_code(), 0) << f->path() << ": " << f->error_text();
    }
  }

  void country(int16_t id, std::string_view name, int16_t division) {
    // Clearing first keeps values of the previous record out of fields not set here.
    files.COU.clear();
    files.COU.ID = id;
    files.COU.COUNTRY = name;
    files.COU.DIVISION = division;
    files.COU.add();
  }
  void equipment(uint8_t id, std::string_view radio, std::string_view antenna, int16_t watts) {
    files.EQU.clear();
    files.EQU.ID = id;
    files.EQU.RADIO = radio;
    // Microphone and amplifier are fixed, so a test tells equipment apart by id, radio, antenna
    // and watts.
    files.EQU.MICROPHONE = "Desk";
    files.EQU.AMPLIFIER = "";
    files.EQU.ANTENNA = antenna;
    files.EQU.OUTPUT_WATTS = watts;
    files.EQU.add();
  }
  void frequency(int32_t khz, int16_t channel, std::string_view suffix) {
    files.FRQ.clear();
    files.FRQ.FREQUENCY = khz;
    files.FRQ.CHANNEL = channel;
    files.FRQ.A = suffix;
    files.FRQ.add();
  }
  // A cleared logbook buffer to fill and add().
  data::LogFile& blank_contact() {
    // The buffer is the file's own, and contacts() reads through it too: fill and add the contact
    // before calling that.
    files.LOG.clear();
    return files.LOG;
  }
  // Every contact in QSO-number order.
  std::vector<std::map<std::string, std::string>> contacts() {
    std::vector<std::map<std::string, std::string>> out;
    // Positioning on the key alone starts before the first contact, so the first next() reads it.
    files.LOG.set_position(files.LOG.QSOID_KY);
    // Each contact is copied into a map because the following next() overwrites the buffer. Any
    // nonzero error code ends the loop, not just the end of the file.
    for (files.LOG.next(); files.LOG.error_code() == 0; files.LOG.next()) out.push_back(fields_of(files.LOG));
    return out;
  }
  // The files stay open from construction on; close them before running a command on this station,
  // which is refused while they are held.
  void close() {
    for (files::RecordFile* f : files.files_in_opening_order()) f->close();
  }

  talvex::testing::TempStation dir;
  // Declared after dir, whose path it needs, and therefore destroyed before the directory is.
  data::DataFiles files{dir.root()};
};

}  // namespace talvex::exchange::testing
