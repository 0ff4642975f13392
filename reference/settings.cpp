// The station settings form UPDSYS: the one settings record over the whole screen. It reads
// record 1 itself and adds it when the file has none, else changes it; the default equipment is
// looked up in the equipment file and described beside its number. When the form ends the
// settings buffer holds what the file holds, so that nothing abandoned reaches the main menu's
// panel or the next contact.
#include <string>
#include <vector>

#include "data/lookups.h"
#include "engines/skeleton.h"
#include "reference/procedures.h"
#include "reference/settings.h"
#include "runtime/text/strings.h"

namespace talvex {
namespace {

using engines::FormRun;

constexpr console::NumberPicture kSound{.digits = 1};
constexpr console::NumberPicture kUtcOffset{.digits = 2, .sign = true};
constexpr console::NumberPicture kEquipment{.digits = 2, .zeros = true};
constexpr int kQslTextTyped = 50;  // of the record's 90 characters
constexpr int kDeviceTyped = 10;   // of the record's 63 characters
constexpr int kMaxUtcOffset = 24;

// Record 1 into the settings buffer, or a blank buffer when the file has none. True when read.
bool read_settings(data::Program& p) {
  p.SYS.read(data::SETTINGS_RECORD);
  if (p.SYS.error_code() == files::NO_ERROR) return true;
  p.SYS.clear();
  return false;
}

// The equipment of the default number into its buffer, or a cleared buffer (ID 0) when there is
// none, so that the description never shows a set the number does not name.
bool read_default_equipment(data::Program& p) { return data::read_equipment(p, p.SYS.DEF_EQUIPMENT); }

// "Radio, Microphone, Amplifier 100, Antenna"; blank while no set is named.
std::string equipment_description(const data::Program& p) {
  const data::EquipmentRecord& e = p.EQU;
  if (p.SYS.DEF_EQUIPMENT == 0 || e.ID != p.SYS.DEF_EQUIPMENT) return "";
  return data::equipment_line(e, "");
}

// The form chooses its request from what the file holds and says it at once.
void open_settings(FormRun& run) {
  bool stored = read_settings(run.p);
  run.p.ACTION = stored ? data::CHANGE : data::ADD;
  run.message(stored ? "RECORD WILL BE CHANGED!" : "RECORD WILL BE ADDED!");
}

std::string left_label(std::string_view text) { return engines::dotted(text, 5, 24); }

// Fields CALLSIGN to UTC_LOCAL: the station, the sound switch and the UTC offset.
std::vector<engines::FormField> station_fields(data::SettingsRecord& s) {
  using engines::number_field, engines::string_field;
  return {
      engines::capitals_field(7, 26, s.CALLSIGN, 13).number(updsys::CALLSIGN)
          .label(7, 5, left_label("Primary Callsign")).help("SYSCALLS"),
      string_field(8, 26, s.OPERATOR, 25).number(updsys::OPERATOR)
          .label(8, 5, left_label("Operator Name")).help("SYSOPERA"),
      string_field(9, 26, s.ADDRESS, 25).number(updsys::ADDRESS)
          .label(9, 5, left_label("Address + Province")).help("SYSADDRE"),
      string_field(9, 52, s.PROVINCE, 25).number(updsys::PROVINCE).help("SYSPROVI"),
      string_field(10, 26, s.POSTAL_CODE, 10).number(updsys::POSTAL_CODE)
          .label(10, 5, left_label("Postal Code")).help("SYSPOSTC"),
      string_field(10, 52, s.POSTAL_NAME, 25).number(updsys::POSTAL_NAME)
          .label(10, 41, engines::dotted("City name", 41, 50))
          .help("SYSPOSTN"),
      string_field(11, 26, s.COUNTRY, 25).number(updsys::COUNTRY)
          .label(11, 5, left_label("Country")).help("SYSCOUNT"),
      number_field(12, 26, s.MASTER_SOUND, kSound).number(updsys::MASTER_SOUND)
          .label(12, 5, left_label("Sound")).help("SYSMASTE").range(0, 1),
      number_field(12, 52, s.UTC_LOCAL, kUtcOffset).number(updsys::UTC_LOCAL)
          .label(12, 28, engines::dotted("UTC against local time", 28, 50))
          .help("SYSUTCLO")
          .range(-kMaxUtcOffset, kMaxUtcOffset),
  };
}

// Fields DEF_MODE to RPT_ENV: the defaults of a new contact, the QSL lines and the output
// devices. The two choices must end on one of their texts: a blank mode would reach every new
// contact.
std::vector<engines::FormField> default_fields(data::Program& p) {
  using engines::choice_field, engines::number_field, engines::string_field;
  data::SettingsRecord& s = p.SYS;
  const std::vector<std::string> modes{"AM", "FM", "USB", "LSB", "CW", "DIG"};
  const std::vector<std::string> create_modes{"RealTime", "BackLog"};
  return {
      choice_field(13, 26, s.DEF_MODE, modes, {30, 33, 36, 40, 44, 47}).number(updsys::DEF_MODE)
          .label(13, 5, left_label("Default Mode")).help("SYSDEFMO").one_of(modes),
      number_field(14, 26, s.DEF_EQUIPMENT, kEquipment).number(updsys::DEF_EQUIPMENT)
          .label(14, 5, left_label("Default Equipment"))
          .help("SYSDEFEQ")
          .lookup([&p] { return p.SYS.DEF_EQUIPMENT == 0 || read_default_equipment(p); }, p.EQU, TBLEQU,
                  [&p] { p.SYS.DEF_EQUIPMENT = p.EQU.ID; }),
      string_field(15, 26, s.QSL_INFO1, 25).number(updsys::QSL_INFO1)
          .label(15, 5, left_label("Ext. QSL Info 1 & 2")).help("SYSQSLI1"),
      string_field(15, 52, s.QSL_INFO2, 25).number(updsys::QSL_INFO2).label(15, 51, "-").help("SYSQSLI2"),
      string_field(16, 26, s.QSL_INFO3, 25).number(updsys::QSL_INFO3)
          .label(16, 5, left_label("Ext. QSL Info 3 & 4")).help("SYSQSLI3"),
      string_field(16, 52, s.QSL_INFO4, 25).number(updsys::QSL_INFO4).label(16, 51, "-").help("SYSQSLI4"),
      string_field(17, 26, s.DEF_QSL_TEXT, kQslTextTyped).number(updsys::DEF_QSL_TEXT)
          .label(17, 5, left_label("Default QSL text"))
          .help("SYSDEFQS"),
      choice_field(18, 26, s.CREATE_MODE, create_modes, {35, 44}).number(updsys::CREATE_MODE)
          .label(18, 5, left_label("Log create mode")).help("SYSCREAT").one_of(create_modes),
      string_field(18, 66, s.RPT_LOG, kDeviceTyped).number(updsys::RPT_LOG)
          .label(18, 53, "Log device.: ").help("SYSRPTLO"),
      string_field(19, 26, s.RPT_QSL, kDeviceTyped).number(updsys::RPT_QSL)
          .label(19, 5, left_label("QSL card device")).help("SYSRPTQS"),
      string_field(19, 66, s.RPT_MEM, kDeviceTyped).number(updsys::RPT_MEM)
          .label(19, 53, "Memo device:").help("SYSRPTME"),
      string_field(20, 26, s.RPT_LBL, kDeviceTyped).number(updsys::RPT_LBL)
          .label(20, 5, left_label("QSL label device")).help("SYSRPTLB"),
      string_field(20, 66, s.RPT_ENV, kDeviceTyped).number(updsys::RPT_ENV)
          .label(20, 53, "Env. device:").help("SYSRPTEN"),
  };
}

engines::Form settings_form(data::Program& p) {
  engines::Form f = engines::form(
      "UPDSYS", "UPDATE SYSTEM", p.SYS, "SYSTEM",
      {.window = {.row = 1, .col = 1, .rows = 25, .cols = 80, .attr = console::kFormAttr},
       .message_col = 26,
       .footer = {.row = 23, .col = 22, .text = engines::kFormFooter},
       .end_col = 77});
  f.frame.tag_col = 38;
  f.frame.texts.push_back({12, 56, "(Enter evt minus last)"});
  f.fields = station_fields(p.SYS);
  for (engines::FormField& field : default_fields(p)) f.fields.push_back(std::move(field));
  f.displays = {{.row = 14, .col = 29, .width = 47, .source = [&p] { return equipment_description(p); }}};
  f.refresh = [](FormRun& run) { read_default_equipment(run.p); };
  f.on_open = open_settings;
  return f;
}

}  // namespace

void UPDSYS(data::Program& p) {
  engines::run_form(p, settings_form(p));
  // Abandoned, or refused by the file: the buffer goes back to the file's record; after a save
  // it already is that record.
  read_settings(p);
}

}  // namespace talvex
