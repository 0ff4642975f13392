// The QSL label RPTLBL: the contact in the logbook buffer as a 9-line label in condensed print, to
// be stuck on a card. Refused when the contact's Ack-QSL is "No"; the equipment is the contact's.
#include <string>

#include "engines/report.h"
#include "printing/cards.h"
#include "printing/contact.h"
#include "printing/printout.h"
#include "printing/procedures.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {
namespace {

using engines::put;
using engines::put_date;
using engines::put_number;
using engines::put_text;
using engines::put_time;
using engines::Section;

constexpr const char* kAckQslNo = "ERROR: You can not print a QSL label when Ack-QSL is set to \"No\"!";
constexpr size_t kTextLine = 58;  // the QSL text's first line; the rest goes on the second

// The fields computed before the body prints.
struct LabelText {
  std::string qsl_word, sender, address;
};

// The parts without their trailing blanks, separator between each two (a blank part included).
std::string joined(std::initializer_list<std::string_view> parts, std::string_view separator) {
  std::string out;
  bool first = true;
  for (std::string_view part : parts) {
    if (!first) out += separator;
    out += text::clip(part);
    first = false;
  }
  return out;
}

LabelText label_text(const data::Program& p) {
  const data::SettingsFile& s = p.SYS;
  return {p.LOG.RX_QSL != 0 ? "TNX" : "PSE", joined({p.LOG.MYCALL, s.OPERATOR}, "/"),
          joined({s.ADDRESS, s.POSTAL_CODE, s.POSTAL_NAME, s.PROVINCE, s.COUNTRY}, " ")};
}

Section label_body(data::Program& p, const LabelText& t) {
  const data::LogRecord& log = p.LOG;
  return Section(
      {"{SI}Cnf qso with: LLLLLLLLLLLLL  Op: OOOOOOOOOOOOOOOOOOOOOOOOO",
       "YY/MM/DD   UTC  Freq.  Mode RST QSB QRM QRN Conds      QSL",
       "aaaaaaaa bbbbbz vvvvvv ddd  eee fff ggg hhh iiiiiiiiii kkk",
       "Rig: mmmmmmmmmmmmmmmmmmmm Mic: nnnnnnnnnnnnnnnnnnnn Output",
       "Amp: pppppppppppppppppppp Ant: qqqqqqqqqqqqqqqqqqqq rrrr W",
       "SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS",
       "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU de WWWWWWWWWWWWWWWWWWWWWWWWW",
       "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX {DC2} ",
       ""},
      {put_text('L', 13, log.CALLSIGN), put_text('O', 25, log.OPERATOR),
       put_date('a', log.DATE, text::DatePicture::YY_MM_DD),
       put_time('b', log.START_TIME, text::TimePicture::H_MM),
       put_number('v', p.LOG.FREQUENCY, engines::kFrequency), put_text('d', 3, log.MODE),
       put_text('e', 3, log.TX_RST), put_text('f', 3, log.QSB), put_text('g', 3, log.QRM),
       put_text('h', 3, log.QRN), put_text('i', 10, log.CONDS), put_text('k', 3, t.qsl_word),
       put_text('m', 20, p.EQU.RADIO), put_text('n', 20, p.EQU.MICROPHONE),
       put_text('p', 20, p.EQU.AMPLIFIER), put_text('q', 20, p.EQU.ANTENNA),
       put_number('r', p.EQU.OUTPUT_WATTS, {.digits = 4}),
       put('S', 58, [&log] { return std::string(text::slice(log.QSL_TEXT, 0, kTextLine)); }),
       put('U', 32, [&log] { return std::string(text::slice(log.QSL_TEXT, kTextLine)); }),
       put_text('W', 25, t.sender), put_text('X', 61, t.address)});
}

}  // namespace

ContactPrintout qsl_label_printout(data::Program& p) {
  auto contact = [](data::Program& q, engines::ReportRun& run) {
    read_contact_equipment(q);
    LabelText t = label_text(q);
    run.detail(label_body(q, t));
    run.detail(Section({}));
  };
  engines::Printout out;
  out.setting = &p.SYS.RPT_LBL;
  out.precondition = [](data::Program& q) { return card_wanted(q, kAckQslNo); };
  out.paper = printer::Paper::label;
  out.report = {.page_length = 9, .header = Section({}), .footer = Section({})};
  out.print = [contact](data::Program& q, engines::ReportRun& run) {
    MORSE(q, "K");
    contact(q, run);
  };
  return {out, contact};
}

void RPTLBL(data::Program& p) { run_printout(p, qsl_label_printout(p).printout); }

}  // namespace talvex
