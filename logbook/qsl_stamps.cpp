// TBLLOG_Q: F2 in a logbook table stamps today as the date the own QSL card was sent, F3 as the
// date the other station's card came; the contact is rewritten at once. A contact that wants no
// card ("No" under Ack-QSL) refuses first, even with a date stored; a date already set is never
// overwritten. The table shows its page again afterwards, so the new mark appears at once.
#include <algorithm>
#include <iterator>
#include <string>

#include "engines/failure.h"
#include "logbook/procedures.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {
namespace {

struct Stamp {
  int key;
  int32_t data::LogRecord::*date;
  const char* not_wanted;
  const char* already_set;
};

const Stamp kStamps[] = {
    {keys::F(2), &data::LogRecord::TX_QSL, "ERROR: TX-QSL can not be set when Ack-QSL is set to \"No\"!",
     "ERROR: TX-QSL date is already filled in with a date earlier!"},
    {keys::F(3), &data::LogRecord::RX_QSL, "ERROR: RX-QSL can not be set when Ack-QSL is set to \"No\"!",
     "ERROR: RX-QSL date is already filled in with a date earlier!"},
};

// "Yes" in any case, trailing blanks aside.
bool card_wanted(const data::LogRecord& contact) { return text::upper(text::clip(contact.QSL)) == "YES"; }

}  // namespace

void TBLLOG_Q(data::Program& p) {
  int key = p.con.last_key();
  auto stamp = std::find_if(std::begin(kStamps), std::end(kStamps), [key](const Stamp& s) { return s.key == key; });
  if (stamp == std::end(kStamps)) return;
  int32_t& date = p.LOG.*stamp->date;
  if (!card_wanted(p.LOG)) {
    MSG(p, stamp->not_wanted);
  } else if (date != 0) {
    MSG(p, stamp->already_set);
  } else {
    date = p.con.today();
    p.LOG.put();
    // A stamp that did not reach the file is said so, as a form's failed write is: the page the
    // table shows from the file afterwards would only leave the mark out.
    if (p.LOG.error_code() != 0)
      p.con.stop_dialog(engines::failure_text(p.FILES.error_text(), "Ved endring i LOGBOOK"));
  }
}

}  // namespace talvex
