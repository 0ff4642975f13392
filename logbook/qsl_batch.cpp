// The QSL cards and labels that are due, in one printout: every contact that wants a card (Ack-QSL
// "Yes") and has none sent yet (no TX-QSL date), in QSO-number order, printed as the print menu
// prints one, to the card's (or label's) device. Ctrl-Esc between two of them stops the printout
// there. When the printout is whole, the operator may stamp the contacts printed, and only those,
// as sent today, in one batch.
#include <string>
#include <vector>

#include "engines/failure.h"
#include "logbook/procedures.h"
#include "printing/cards.h"
#include "printing/printout.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/files/error.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {
namespace {

bool due(const data::LogRecord& c) { return c.TX_QSL == 0 && text::upper(text::clip(c.QSL)) == "YES"; }

// The QSO numbers of the contacts due, along LOG:QSOID_KY; empty, with the error set, when the
// log could not be read.
std::vector<int32_t> due_contacts(data::LogFile& log) {
  std::vector<int32_t> ids;
  log.set_position(log.QSOID_KY);
  for (log.next(); log.error_code() == 0; log.next())
    if (due(log)) ids.push_back(log.QSO_ID);
  if (log.error_code() != files::RECORD_NOT_AVAILABLE) ids.clear();
  return ids;
}

// Whether the operator asked, with Ctrl-Esc among the keys typed meanwhile, to stop.
bool stop_asked(console::Console& con) {
  while (con.key_waiting() != 0)
    if (con.wait_key() == keys::kCtrlEsc) return true;
  return false;
}

bool read_contact(data::LogFile& log, int32_t id) {
  log.QSO_ID = id;
  log.read(log.QSOID_KY);
  return log.error_code() == 0;
}

// Today's date as TX-QSL of every contact printed, in one batch; a contact gone or stamped
// meanwhile is left as it is. A write that fails undoes them all and is said as a stamp's is.
void stamp_sent(data::Program& p, const std::vector<int32_t>& printed) {
  data::LogFile& log = p.LOG;
  const int32_t today = p.con.today();
  std::string error;
  {
    files::Transaction batch(log);
    bool ok = batch.begun();
    for (size_t i = 0; ok && i < printed.size(); ++i) {
      if (!read_contact(log, printed[i])) {
        ok = log.error_code() == files::RECORD_NOT_FOUND;
        continue;
      }
      if (!due(log)) continue;
      log.TX_QSL = today;
      log.put();
      ok = log.error_code() == 0;
    }
    if (ok && batch.commit()) return;
    error = p.FILES.error_text();
  }  // rolled back before the dialog, which waits for the operator
  p.con.stop_dialog(engines::failure_text(error, "Ved endring i LOGBOOK"));
}

void print_due(data::Program& p, const ContactPrintout& kind, const std::string& things) {
  std::vector<int32_t> ids = due_contacts(p.LOG);
  if (p.LOG.error_code() != 0 && p.LOG.error_code() != files::RECORD_NOT_AVAILABLE)
    return p.con.stop_dialog(engines::failure_text(p.FILES.error_text(), "Ved lesing fra LOGBOOK"));
  if (ids.empty()) return MSG(p, "INFO: No " + things + " due: no contact with Ack-QSL Yes is without TX-QSL.");
  std::vector<int32_t> printed;
  engines::Printout all = kind.printout;
  all.precondition = nullptr;
  all.print = [&](data::Program& q, engines::ReportRun& run) {
    ProgressWindow progress(q);
    for (size_t i = 0; i < ids.size(); ++i) {
      if (i > 0 && stop_asked(q.con)) break;
      if (!read_contact(q.LOG, ids[i])) continue;  // gone meanwhile
      progress.show("Printing " + std::to_string(i + 1) + " of " + std::to_string(ids.size()) + " " + things +
                    ": QSO " + std::to_string(ids[i]) + ". Ctrl-Esc stops before the next.");
      if (i + 1 == ids.size()) MORSE(q, "K");
      kind.contact(q, run);
      if (run.failed()) break;
      printed.push_back(ids[i]);
    }
  };
  if (!run_printout(p, all) || printed.empty()) return;
  if (ask(p, "Stamp the " + std::to_string(printed.size()) + " " + things + " printed as sent today? Enter=Yes Esc=No"))
    stamp_sent(p, printed);
}

}  // namespace

void print_due_cards(data::Program& p) { print_due(p, qsl_card_printout(p), "QSL cards"); }
void print_due_labels(data::Program& p) { print_due(p, qsl_label_printout(p), "QSL labels"); }

}  // namespace talvex
