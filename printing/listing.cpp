// The logbook listing: the form UPDRPTLOG that asks for a range of dates, and RPTLOG, which
// prints one 134-character line per contact of the range in date order on 65-line pages in
// condensed print. The contacts are read along LOG:DATE_KY from the From date and the reading
// stops after the To date, so a month of a large logbook reads only that month's contacts. A
// key pressed while it prints is read after each line: Ctrl-Esc abandons, any other is dropped.
#include <string>

#include "data/kept_record.h"
#include "data/lookups.h"
#include "engines/report.h"
#include "engines/skeleton.h"
#include "printing/contact.h"
#include "printing/listing.h"
#include "printing/printout.h"
#include "printing/procedures.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/text/datetime.h"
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

constexpr int kToDate = 3;  // the field number of the To date
constexpr const char* kToBeforeFrom = "ERROR: To date cannot be earlier than from date!";

// The header's computed fields, set before the report opens.
struct HeaderText {
  std::string station;
  int32_t today = 0;
};

Section page_header(data::Program& p, const HeaderText& h) {
  return Section(
      {"{SI}", "", "", "", "",
       "<TALVEX version VVVVV>  Logbook for radio station: SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS"
       "                  Date: DDDDDDDDDD  Page: PPP",
       "",
       "                                                                                           RX  TX",
       "QSO-Id  Date       From  To    Freq.  Mod Callsign      Operator         Country       Div "
       "RST RST QSL TX QSL   RX QSL   Mycall",
       "─────── ────────── ───── ───── ────── ─── ───────────── ──────────────── ───────────── ─── "
       "─── ─── ─── ──────── ──────── ─────────────"},
      {put_text('V', 5, p.MEM.VERSION), put_text('S', 38, h.station),
       put_date('D', h.today, text::DatePicture::DD_MM_YYYY), put_number('P', p.MEM.RPT_PAGE, {.digits = 3})});
}

Section contact_line(data::Program& p) {
  const data::LogRecord& log = p.LOG;
  return Section(
      {"aaaaaaa bbbbbbbbbb ttttt ddddd eeeeee fff ggggggggggggg hhhhhhhhhhhhhhhh iiiiiiiiiiiii jjj kkk "
       "lll mmm nnnnnnnn oooooooo ppppppppppppp"},
      {put_number('a', p.LOG.QSO_ID, engines::kQsoNumber), put_date('b', log.DATE, text::DatePicture::YYYY_MM_DD),
       put_time('t', log.START_TIME, text::TimePicture::H_MM), put_time('d', log.END_TIME, text::TimePicture::H_MM),
       put_number('e', p.LOG.FREQUENCY, engines::kFrequency), put_text('f', 3, log.MODE),
       put_text('g', 13, log.CALLSIGN), put_text('h', 16, log.OPERATOR), put_text('i', 13, p.COU.COUNTRY),
       put_number('j', p.COU.DIVISION, {.digits = 3}), put_text('k', 3, log.RX_RST), put_text('l', 3, log.TX_RST),
       put_text('m', 3, log.QSL), put_date('n', log.TX_QSL, text::DatePicture::YY_MM_DD),
       put_date('o', log.RX_QSL, text::DatePicture::YY_MM_DD), put_text('p', 13, log.MYCALL)});
}

// Reads the keys waiting; true when one of them is Ctrl-Esc. The others are dropped.
bool abandoned(data::Program& p) {
  while (p.con.key_waiting() != 0)
    if (p.con.wait_key() == keys::kCtrlEsc) return true;
  return false;
}

// The contacts of the range in date order, each line followed by the keyboard check; the closing
// line after the last. Ctrl-Esc ends it at once, without the closing line and the "K".
// The contacts are read from one state of the log (on a shared log, as it was at the first
// read), whatever other positions write while the pages print.
void print_contacts(data::Program& p, engines::ReportRun& run) {
  const Section line = contact_line(p);
  files::Snapshot one_state(p.LOG);
  data::KnownCountries countries;  // a logbook has far fewer countries than contacts
  // The fields the line prints (the buffer is put back when the listing ends).
  data::LogFile& l = p.LOG;
  files::FieldsRead fields(p.LOG, {&l.QSO_ID, &l.DATE, &l.START_TIME, &l.END_TIME, &l.FREQUENCY, &l.MODE, &l.CALLSIGN,
                                   &l.OPERATOR, &l.COU_ID, &l.RX_RST, &l.TX_RST, &l.QSL, &l.TX_QSL, &l.RX_QSL,
                                   &l.MYCALL});
  p.LOG.DATE = p.MEM.FROM_DATE;
  p.LOG.set_position_from_buffer(p.LOG.DATE_KY);
  for (p.LOG.next(); p.LOG.error_code() == 0 && p.LOG.DATE <= p.MEM.TO_DATE; p.LOG.next()) {
    countries.read(p, p.LOG.COU_ID);
    run.detail(line);
    if (abandoned(p)) return;
  }
  MORSE(p, "K");
  run.detail(Section({" "}));
  abandoned(p);
}

}  // namespace

void RPTLOG(data::Program& p) {
  // The logbook buffer and position given back as they were when the listing started.
  data::KeptRecord<data::LogFile, data::LogRecord> kept(p.LOG);
  HeaderText h;
  engines::Printout out;
  out.setting = &p.SYS.RPT_LOG;
  out.prepare = [&h](data::Program& p) {
    h.station = std::string(text::clip(p.SYS.CALLSIGN)) + ", " + std::string(text::clip(p.SYS.OPERATOR)) + ".";
    h.today = p.con.today();
  };
  out.report = {.page_length = 50, .header = page_header(p, h), .footer = Section({"", "", "", "", " {DC2}"})};
  out.print = print_contacts;
  run_printout(p, out);
}

void UPDRPTLOG(data::Program& p) {
  engines::Form f = engines::form(
      "UPDRPTLOG", "PRINT LOGBOOK", p.LOG, "LOGBOOK",
      {.window = {.row = 6, .col = 18, .rows = 16, .cols = 47, .attr = console::kFormAttr},
       .message_col = 10,
       .footer = {.row = 13, .col = 5, .text = engines::kFormFooter},
       .end_col = 43});
  f.file = nullptr;
  f.fields = {
      engines::date_field(7, 25, p.MEM.FROM_DATE).label(7, 14, "From date:").help("MEMLODAT"),
      engines::date_field(9, 25, p.MEM.TO_DATE).label(9, 14, "To date..:").help("MEMHIDAT").number(kToDate)
          .check([](engines::FormRun& run) {
            if (run.p.MEM.TO_DATE >= run.p.MEM.FROM_DATE) return true;
            MSG(run.p, kToBeforeFrom);
            run.next(kToDate);
            return false;
          }),
  };
  // The message line shows no request: a form's message left from before would say one.
  f.on_open = [](engines::FormRun& run) {
    run.message("");
    int32_t today = run.p.con.today();
    run.p.MEM.FROM_DATE = text::day_number({text::civil_date(today).year, 1, 1});
    run.p.MEM.TO_DATE = today;
  };
  f.on_write = [](engines::FormRun& run) {
    if (run.p.ACTION == data::DELETE) return true;
    run.p.ACTION = data::CHANGE;
    RPTLOG(run.p);
    return true;
  };
  engines::run_form(p, f);
}

}  // namespace talvex
