// The QSO entry form UPDLOG: a contact added, changed or deleted over the whole screen. Besides
// the update-form pattern it presets a new contact from the clock and the station settings,
// completes the callsign (country and earlier contact, logbook/qso.h), looks values up in the
// reference tables, keeps the frequency and the channel in step, stamps the QSL date, and offers
// F2 (end time, UPDLOG_Q), F3 (memo, UPDLOG_M) and Shift-F3 (the other ADIF fields, UPDLOG_A)
// in every field. With a rig, a new contact in RealTime takes the rig's frequency and mode and
// follows them until they are typed over; F6 takes them again.
#include "logbook/entry_form.h"

#include <memory>
#include <string>
#include <vector>

#include "data/lookups.h"
#include "data/qso_number.h"
#include "engines/skeleton.h"
#include "logbook/procedures.h"
#include "logbook/qso.h"
#include "reference/procedures.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/rig/rig.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {
namespace {

using engines::FormRun;

constexpr console::NumberPicture kQsoId{.digits = 7, .zeros = true};
constexpr console::NumberPicture kDivision{.digits = 3};
constexpr console::NumberPicture kFrequency{.digits = 2, .decimals = 3};
constexpr console::NumberPicture kChannel{.digits = 3, .sign = true};
constexpr console::NumberPicture kEquipment{.digits = 2, .zeros = true};
constexpr int32_t kHighestQsoId = 9999999;  // what seven digits show

constexpr const char* kFooter = "Ctrl-Enter = Accept, Ctrl-Esc = Abort, F2 = End QSO time, F3 = Memo.";
constexpr const char* kRigFooter = "Ctrl-Enter = Accept, Ctrl-Esc = Abort, F2 = End time, F3 = Memo, F6 = Rig.";
constexpr int kReadRig = keys::F(6);
constexpr const char* kWorkedBefore = "Pause: This callsign has been worked before (last QSO displayed now)!";
constexpr const char* kNoFrequency = "ERROR: Frequency or Channel must be filled out!";
constexpr const char* kQsoIdRange = "QSO ID MUST BE 1 TO 9999999!";

const std::vector<std::string> kNoYes{"No", "Yes"};

bool blank(const std::string& s) { return text::trim(s).empty(); }

bool read(files::RecordFile& file, const files::Key& key) {
  file.read(key);
  return file.error_code() == 0;
}

// The rig's frequency and mode in the contact. A new contact in RealTime takes them when the form
// opens and follows the rig while the form waits, until the operator types into the frequency,
// channel or mode field; F6 takes them again and follows once more. BackLog entry and a stored
// contact follow nothing until F6. A frequency the logbook cannot hold is not taken: the message
// line says why.
class RigFollow {
  static constexpr int kRigFields[] = {updlog::FREQUENCY, updlog::CHANNEL, updlog::SUFFIX, updlog::MODE};

 public:
  explicit RigFollow(data::Program& p)
      : following_(p.rig && p.ACTION == data::ADD && text::clip(p.SYS.CREATE_MODE) == "RealTime") {}

  void open(FormRun& run) {
    if (following_) take(run, run.p.rig->reading());
  }
  void watch(FormRun& run) {
    if (!following_) return;
    console::Layout& layout = run.layout();
    for (int field : kRigFields)
      if (layout.typed_into(field)) return typed();
    rig::Reading r = run.p.rig->reading();
    if (r.serial == seen_) return;
    take(run, r);
    show_rig_fields(run);
    layout.show_displays();
  }
  void again(FormRun& run) {
    following_ = true;
    run.p.rig->read_again();
    take(run, run.p.rig->reading());
    show_rig_fields(run);
  }
  // A field the rig sets completed with a value typed.
  void completed(FormRun& run) {
    if (run.changed()) typed();
  }

 private:
  void typed() { following_ = false; }
  static void show_rig_fields(FormRun& run) {
    for (int field : kRigFields) run.show(field);
  }
  void take(FormRun& run, const rig::Reading& r) {
    data::Program& p = run.p;
    seen_ = r.serial;
    if (!r.answers) return;
    if (!r.refused.empty()) run.message(text::centre(r.refused, 30));
    else if (r.frequency != 0) p.LOG.FREQUENCY = r.frequency;
    if (!r.mode.empty()) p.LOG.MODE = r.mode;
    logbook::refresh_frequency(p);
  }

  bool following_;
  uint64_t seen_ = 0;
};

// A new contact: the UTC date and time in its date and both times, the own callsign last confirmed (or
// the station's), and the station's default mode, equipment and QSL text.
void preset_new_contact(FormRun& run) {
  data::Program& p = run.p;
  run.message("RECORD WILL BE ADDED!");
  if (text::clip(p.SYS.CREATE_MODE) == "RealTime") run.next(updlog::CALLSIGN);
  p.COU.clear();
  p.FRQ.clear();
  // The date of the contact is the UTC date of its start, as its times are UTC.
  logbook::UtcMoment now = logbook::utc_moment(p.con.today(), p.con.clock(), p.SYS.UTC_LOCAL);
  p.LOG.DATE = now.date;
  p.LOG.START_TIME = now.time;
  p.LOG.END_TIME = p.LOG.START_TIME;
  data::read_iota(p, p.LOG.IOT_ID);
  p.LOG.MYCALL = blank(p.MEM.LAST_MYCALL) ? p.SYS.CALLSIGN : p.MEM.LAST_MYCALL;
  p.LOG.MODE = p.SYS.DEF_MODE;
  p.LOG.QSB = p.LOG.QRM = p.LOG.QRN = "No";
  if (data::read_equipment(p, p.SYS.DEF_EQUIPMENT)) p.LOG.EQU_ID = p.EQU.ID;
  p.LOG.QSL = "Yes";
  p.LOG.QSL_TEXT = p.SYS.DEF_QSL_TEXT;
  // The table found the new number by reading the contacts: with no current record left, the
  // unique check of the QSO number counts every stored contact.
  p.LOG.read(0);
}

// A stored contact: the records its displays and its country and channel fields show.
void read_behind_displays(data::Program& p) {
  logbook::refresh_frequency(p);
  data::read_country(p, p.LOG.COU_ID);
  data::read_iota(p, p.LOG.IOT_ID);
  data::read_equipment(p, p.LOG.EQU_ID);
}

// Field 6: shows the earlier contact while the pause message waits, then the new contact.
void callsign_completed(FormRun& run, logbook::Recalled& recalled) {
  if (!run.changed()) return;
  logbook::complete_callsign(run.p, recalled, [&run] {
    run.show_all();
    MSG(run.p, kWorkedBefore);
  });
  run.show_all();
}

// Fields 12 and 13: the first country of the name or division typed, or one chosen in table.
// A value left as shown keeps its country (reading it again could find another country of the
// same name or division). Blanking the value takes the country off the contact: the country
// buffer would otherwise keep the old country's number for the contact while the screen shows
// none.
void country_completed(FormRun& run, bool cleared, const files::Key& key, const engines::Procedure& table) {
  data::Program& p = run.p;
  if (!run.changed()) return;
  if (cleared) {
    p.COU.clear();
  } else if (!read(p.COU, key) && !run.lookup(table, p.COU)) {
    run.next(run.field());
    return;
  }
  p.LOG.COU_ID = p.COU.ID;
  run.show_all();
}

// The frequency of the channel and suffix in the frequency buffer, read or chosen in TBLFRQ2;
// false when none was chosen (the field is edited again). Both channel fields are shown, so that
// the suffix on the screen is the one of the channel taken.
bool frequency_of_channel(FormRun& run) {
  data::Program& p = run.p;
  if (!read(p.FRQ, p.FRQ.CHANNEL_KY) && !run.lookup(TBLFRQ2, p.FRQ)) {
    run.next(run.field());
    return false;
  }
  run.show(updlog::CHANNEL);
  run.show(updlog::SUFFIX);
  if (p.FRQ.CHANNEL != 0) {
    p.LOG.FREQUENCY = p.FRQ.FREQUENCY;
    run.show(updlog::FREQUENCY);
  }
  return true;
}

// A frequency typed skips the channel fields, which it has filled in. A frequency cleared to 0
// does not: the channel field is then the one check that the contact still has a frequency,
// which a skip to Mode would pass by.
void frequency_completed(FormRun& run) {
  logbook::refresh_frequency(run.p);
  run.show(updlog::CHANNEL);
  run.show(updlog::SUFFIX);
  if (run.changed() && run.p.LOG.FREQUENCY != 0) run.next(updlog::MODE);
}

// Field 17: a contact needs a frequency, typed or given by a known channel.
void channel_completed(FormRun& run) {
  data::Program& p = run.p;
  if (p.FRQ.CHANNEL != 0 && !frequency_of_channel(run)) return;
  if (p.LOG.FREQUENCY == 0) {
    MSG(p, kNoFrequency);
    run.next(updlog::CHANNEL);
  }
}

// Field 18: the channel with this suffix, a blank one included, gives the frequency (not the
// frequency of whatever channel was read last).
void suffix_completed(FormRun& run) {
  if (run.p.FRQ.CHANNEL == 0 && blank(run.p.FRQ.A)) return;
  frequency_of_channel(run);
}

// Field 27, when adding: "Yes" stamps today as the date the card is made out, unless a date was
// typed already; "No" wants no card and goes on to the write.
void qsl_completed(FormRun& run) {
  data::Program& p = run.p;
  if (p.ACTION != data::ADD) return;
  if (text::clip(p.LOG.QSL) == "Yes") {
    if (p.LOG.TX_QSL == 0) p.LOG.TX_QSL = p.con.today();
  } else {
    p.LOG.TX_QSL = p.LOG.RX_QSL = 0;
    p.LOG.QSL_TEXT = "";
    run.next(updlog::LAST);
  }
  run.show(updlog::TX_QSL);
  run.show(updlog::RX_QSL);
  run.show(updlog::QSL_TEXT);
}

// A new contact with a callsign already logged in the same minute is most often the same
// contact saved twice: the operator is asked before it is written.
bool confirm_not_logged_twice(FormRun& run) {
  data::Program& p = run.p;
  if (p.ACTION != data::ADD) return true;
  const data::LogRecord contact = p.LOG;
  int32_t earlier = logbook::logged_in_the_same_minute(p, contact);
  static_cast<data::LogRecord&>(p.LOG) = contact;
  p.LOG.read(0);  // a new contact has no current record
  if (earlier == 0) return true;
  return ask(p, std::string(text::clip(contact.CALLSIGN)) + " worked this minute, QSO " + std::to_string(earlier) +
                    ". Save again? Enter=Yes Esc=No");
}

// A new contact on a shared log keeping the number the table gave it: another position may take
// that number while the operator types, so it is not refused as a duplicate; the write takes the
// next free one then (save_contact). A number typed is checked as ever, and so is every number
// of a log no one else writes.
bool preset_left_on_a_shared_log(data::Program& p, int32_t preset) {
  return p.ACTION == data::ADD && p.LOG.QSO_ID == preset && p.LOG.shared();
}

// The write: a new contact whose QSO number another position of a shared log took since it was
// checked is saved under the next free number, which the form shows and the message line and
// window name. Every other write is the form's usual one.
bool save_contact(FormRun& run) {
  data::Program& p = run.p;
  if (p.ACTION != data::ADD) return run.write_by_action();
  const int32_t checked = p.LOG.QSO_ID;
  if (!data::add_contact(p.LOG, kHighestQsoId)) return false;
  if (p.LOG.QSO_ID != checked) {
    std::string saved = "SAVED AS QSO NUMBER " + std::to_string(p.LOG.QSO_ID);
    run.message(text::centre(saved, 30));
    run.show(updlog::QSO_ID);
    run.layout().show_displays();
    MSG(p, "INFO: " + saved);
  }
  return true;
}

engines::Form entry_form(data::Program& p) {
  using engines::choice_field, engines::date_field, engines::number_field, engines::string_field,
      engines::time_field;
  auto preset = std::make_shared<int32_t>(0);  // the new contact's number as the table gave it
  auto rig = std::make_shared<RigFollow>(p);
  auto rig_set = [rig](FormRun& run) { rig->completed(run); };
  engines::Form f = engines::form(
      "UPDLOG", "UPDATE LOGBOOK", p.LOG, "LOGBOOK",
      {.window = {.row = 1, .col = 1, .rows = 25, .cols = 80, .attr = console::kFormAttr},
       .message_col = 26,
       .footer = p.rig ? engines::Text{.row = 23, .col = 4, .text = kRigFooter}
                       : engines::Text{.row = 23, .col = 7, .text = kFooter},
       .end_col = 78});
  f.frame.tag_col = 37;
  // The boxes reach one column further than the skeleton's, so that their right border stands
  // beyond the last and delete-confirmation fields in column 78.
  f.frame.boxes = {{.row = 2, .col = 2, .rows = 4, .cols = 78}, {.row = 6, .col = 2, .rows = 16, .cols = 78}};
  for (engines::Text t : std::initializer_list<engines::Text>{
           {7, 61, "z"}, {7, 74, "z"}, {12, 58, "WAZ-Zone:"}, {13, 4, "Continent:"}, {19, 71, "Memo:"}})
    f.frame.texts.push_back(t);
  f.fields = {
      number_field(7, 15, p.LOG.QSO_ID, kQsoId).number(updlog::QSO_ID).label(7, 4, "QSO Id...:")
          .help("LOGQSOID").range(1, kHighestQsoId, kQsoIdRange)
          .unique(p.LOG, p.LOG.QSOID_KY, [&p, preset] { return preset_left_on_a_shared_log(p, *preset); }),
      date_field(7, 36, p.LOG.DATE).number(updlog::DATE).label(7, 30, "Date:").help("LOGDATE"),
      time_field(7, 56, p.LOG.START_TIME).number(updlog::START_TIME).label(7, 50, "From:").help("LOGSTIME"),
      time_field(7, 69, p.LOG.END_TIME).number(updlog::END_TIME).label(7, 65, "To:").help("LOGETIME"),
      engines::capitals_field(9, 15, p.LOG.CALLSIGN, 13).number(updlog::CALLSIGN).label(9, 4, "Callsign.:")
          .help("LOGCALLS")
          .then([recalled = std::make_shared<logbook::Recalled>()](FormRun& run) { callsign_completed(run, *recalled); }),
      string_field(9, 53, p.LOG.OPERATOR, 25).number(updlog::OPERATOR).label(9, 41, "Operator..:").help("LOGOPERA"),
      string_field(10, 15, p.LOG.ADDRESS, 25).number(updlog::ADDRESS).label(10, 4, "Address..:").help("LOGADDRE"),
      string_field(10, 53, p.LOG.PROVINCE, 25).number(updlog::PROVINCE).label(10, 41, "Prov/State:").help("LOGPROVI"),
      string_field(11, 15, p.LOG.POSTAL_CODE, 10).number(updlog::POSTAL_CODE).label(11, 4, "Postcode.:")
          .help("LOGPOSTC"),
      string_field(11, 53, p.LOG.POSTAL_NAME, 25).number(updlog::POSTAL_NAME).label(11, 41, "City Name.:")
          .help("LOGPOSTN"),
      string_field(12, 15, p.COU.COUNTRY, 25).number(updlog::COUNTRY).label(12, 4, "Country..:").help("COUCOUNT")
          .then([&p](FormRun& run) { country_completed(run, blank(p.COU.COUNTRY), p.COU.COUNTRY_KY, TBLCOU1); }),
      number_field(12, 53, p.COU.DIVISION, kDivision).number(updlog::DIVISION).label(12, 41, "Division..:")
          .help("COUDIVIS")
          .then([&p](FormRun& run) { country_completed(run, p.COU.DIVISION == 0, p.COU.DIVISION_KY, TBLCOU2); }),
      // A blank IOTA reference names no island group, and the group display follows it.
      string_field(13, 32, p.LOG.IOT_ID, 6).number(updlog::IOTA).label(13, 26, "IOTA:").help("LOGIOTID")
          .lookup([&p] {
                    if (blank(p.LOG.IOT_ID)) {
                      p.IOT.clear();
                      return true;
                    }
                    p.IOT.ID = p.LOG.IOT_ID;
                    return read(p.IOT, p.IOT.ID_KY);
                  },
                  p.IOT, TBLIOT2, [&p] { p.LOG.IOT_ID = p.IOT.ID; }),
      engines::capitals_field(15, 15, p.LOG.MYCALL, 13).number(updlog::MYCALL).label(15, 4, "Mycall...:").help("LOGMYCAL")
          .lookup([&p] {
                    p.MYC.CALLSIGN = p.LOG.MYCALL;
                    return read(p.MYC, p.MYC.CALLSIGN_KY);
                  },
                  p.MYC, TBLMYC, [&p] { p.LOG.MYCALL = p.MYC.CALLSIGN; })
          .then([&p](FormRun&) { p.MEM.LAST_MYCALL = p.LOG.MYCALL; }),
      engines::frequency_field(15, 36, p.LOG.FREQUENCY, kFrequency).number(updlog::FREQUENCY).label(15, 30, "Freq:")
          .help("LOGFREQU")
          .then([rig_set](FormRun& run) {
            rig_set(run);
            frequency_completed(run);
          }),
      number_field(15, 73, p.FRQ.CHANNEL, kChannel).number(updlog::CHANNEL).label(15, 69, "Ch:").help("FRQCHANN")
          .then([rig_set](FormRun& run) {
            rig_set(run);
            channel_completed(run);
          }),
      string_field(15, 77, p.FRQ.A, 1).number(updlog::SUFFIX).help("FRQA").then([rig_set](FormRun& run) {
        rig_set(run);
        suffix_completed(run);
      }),
      choice_field(16, 15, p.LOG.MODE, {"AM", "FM", "USB", "LSB", "CW", "DIG"}, {19, 22, 25, 29, 33, 36})
          .number(updlog::MODE).label(16, 4, "Mode.....:").help("LOGMODE").then(rig_set),
      string_field(16, 53, p.LOG.TX_RST, 3).number(updlog::TX_RST).label(16, 41, "TX-RST....:").help("LOGTXRST"),
      string_field(16, 68, p.LOG.RX_RST, 3).number(updlog::RX_RST).label(16, 57, "RX-RST...:").help("LOGRXRST"),
      choice_field(17, 15, p.LOG.QSB, kNoYes, {19, 22}).number(updlog::QSB).label(17, 4, "QSB......:").help("LOGQSB"),
      choice_field(17, 32, p.LOG.QRM, kNoYes, {36, 39}).number(updlog::QRM).label(17, 27, "QRM:").help("LOGQRM"),
      choice_field(17, 49, p.LOG.QRN, kNoYes, {53, 56}).number(updlog::QRN).label(17, 44, "QRN:").help("LOGQRN"),
      string_field(17, 68, p.LOG.CONDS, 10).number(updlog::CONDS).label(17, 61, "Conds:").help("LOGCONDS"),
      number_field(18, 15, p.LOG.EQU_ID, kEquipment).number(updlog::EQUIPMENT).label(18, 4, "Equipment:")
          .help("LOGEQUID")
          .lookup([&p] { return data::read_equipment(p, p.LOG.EQU_ID); }, p.EQU, TBLEQU,
                  [&p] { p.LOG.EQU_ID = p.EQU.ID; }),
      choice_field(19, 15, p.LOG.QSL, {"Yes", "No"}, {19, 23}).number(updlog::QSL).label(19, 4, "Ack-QSL?.:")
          .help("LOGQSL").then(qsl_completed),
      date_field(19, 36, p.LOG.TX_QSL).number(updlog::TX_QSL).label(19, 26, "TX-QSL..: ").help("LOGTXQSL"),
      date_field(19, 58, p.LOG.RX_QSL).number(updlog::RX_QSL).label(19, 47, "RX-QSL...:").help("LOGRXQSL"),
      string_field(20, 15, p.LOG.QSL_TEXT, 90, 63).number(updlog::QSL_TEXT).label(20, 4, "QSL-Text.:")
          .help("LOGQSLTE"),
  };
  f.displays = {
      {.row = 12, .col = 68, .width = 10, .source = [&p] { return p.COU.WAZ_ZONE; }},
      {.row = 13, .col = 15, .width = 10, .source = [&p] { return p.COU.CONTINENT; }},
      {.row = 13, .col = 39, .width = 39, .source = [&p] { return std::string(text::slice(p.IOT.GROUP, 0, 39)); }},
      {.row = 15, .col = 43, .width = 25, .source = [&p] { return p.FRQ.REMARK; }},
      {.row = 18, .col = 19, .width = 59, .source = [&p] { return logbook::equipment_summary(p.EQU); }},
      {.row = 19, .col = 77, .width = 1, .source = [&p] { return std::string(blank(p.LOG.MEMO) ? " " : "√"); }},
  };
  f.refresh = [](FormRun& run) { logbook::refresh_frequency(run.p); };
  f.keys = {{keys::F(2), [](FormRun& run) {
               UPDLOG_Q(run.p);
               run.show(updlog::END_TIME);
             }},
            {keys::F(3), [](FormRun& run) { UPDLOG_M(run.p); }},
            {keys::F(3) + keys::kShiftF, [](FormRun& run) { UPDLOG_A(run.p); }}};
  if (p.rig) {
    f.keys.push_back({kReadRig, [rig](FormRun& run) { rig->again(run); }});
    f.follow = [rig](FormRun& run) { rig->watch(run); };
  }
  f.before_write = confirm_not_logged_twice;
  f.on_write = save_contact;
  f.on_open = [rig, preset](FormRun& run) {
    *preset = run.p.LOG.QSO_ID;
    if (run.p.ACTION == data::ADD) preset_new_contact(run);
    else read_behind_displays(run.p);
    rig->open(run);
  };
  return f;
}

}  // namespace

void UPDLOG(data::Program& p) { engines::run_form(p, entry_form(p)); }

}  // namespace talvex
