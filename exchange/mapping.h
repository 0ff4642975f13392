// The mapping between a contact of the logbook and an ADIF record, both ways, in one table
// (mapping.cpp; docs/adif.md gives the reasons for each row).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/logbook.h"
#include "data/reference.h"
#include "exchange/record.h"

namespace talvex::exchange {

// A contact with what its numbers name in the reference files.
struct Contact {
  data::LogRecord log;
  const data::CountryRecord* country = nullptr;      // of LOG:COU_ID; nullptr when none
  const data::EquipmentRecord* equipment = nullptr;  // of LOG:EQU_ID; nullptr when none
  std::string channel;                               // "19A" of LOG:FREQUENCY; "" when none
  std::string dig_mode;  // the MODE a DIG contact without its exact mode is written with; "" none
};

// Whether mode (in capitals) is one of ADIF's modes that carry data, which the logbook holds as DIG.
bool digital_mode(std::string_view mode);

// The fields of a contact, in the order they are written.
std::vector<OutField> export_fields(const Contact& c);

// A record on its way into the logbook: the buffer filled from the fields, and what can only be
// settled against the reference files.
struct Draft {
  data::LogRecord log;               // text members in buffer form
  std::string reject;                // why the logbook cannot hold the record; "" when it can
  std::vector<std::string> dropped;  // names of fields the logbook keeps nothing of
  std::vector<std::string> cut;      // names of fields cut to the logbook's size
  std::vector<std::string> warnings; // values read otherwise than they stand, and how
  std::string country;               // COUNTRY, UTF-8
  int32_t division = -1;             // APP_TALVEX_DIVISION; -1 when absent
  int32_t equipment = -1;            // APP_TALVEX_EQUIPMENT; -1 when absent

  // Filled by the table and settled by import_fields.
  std::string mode, submode, app_mode, qsl_sent, qsl_rcvd, address, state;
  int32_t qsl_sent_date = 0, qsl_rcvd_date = 0, qsl_kept_date = 0;
  bool street = false, province = false;
  bool from_talvex = false;  // the record holds TALVEX's application fields

  // For keep_other_fields: each written field's value as it came (none when absent), by its full
  // name, and the fields no row takes, in the record's order.
  std::vector<std::pair<std::string, std::optional<std::string>>> originals;
  std::vector<Field> unplaced;
};

// The record's fields into a draft that starts from blank, a cleared buffer as the entry form
// would start a contact (QSB, QRM, QRN "No"); Ack-QSL by the QSL status, "No" without one. Texts are taken in composed form.
Draft import_fields(const Record& rec, const data::LogRecord& blank);
// The equipment fields are kept after all: the contact's set was found.
void keep_equipment_fields(Draft& d);
// Into d.log.ADIF_FIELDS: the fields no member holds, and the original of each field the contact
// (d.log with what it names, as the export would find it) does not write back as it came. The
// names of those that found no room are added to d.dropped.
void keep_other_fields(Draft& d, const Contact& as_exported);

// The band of a contact, as duplicates are told apart: of LOG:FREQUENCY, else of a BAND kept
// with its other fields; a number for each band (a frequency in none its own, kHz negated), 0 when
// there is none.
int32_t band_of(const data::LogRecord& log);
// The same of a frequency (kHz, 0 for none) and the fields that go with it.
int32_t band_of(int32_t khz, const std::vector<Field>& other_fields);

// A buffer member's text as it is stored and exported: without its trailing blanks.
std::string stored_text(std::string_view member);

}  // namespace talvex::exchange
