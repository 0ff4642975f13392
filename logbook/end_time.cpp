// UPDLOG_Q: F2 in the QSO entry form stamps the end time of the contact with the UTC time now,
// unless an end time of its own is already set.
#include "logbook/procedures.h"
#include "logbook/qso.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "services/messages.h"

namespace talvex {

void UPDLOG_Q(data::Program& p) {
  if (p.con.last_key() != keys::F(2)) return;
  // An end time equal to the start time is the preset of a new contact, not one of its own.
  if (p.LOG.END_TIME == 0 || p.LOG.END_TIME == p.LOG.START_TIME) {
    p.LOG.END_TIME = logbook::utc_now(p);
    return;
  }
  MSG(p, "ERROR: QSO end-time (TO:) is already filled in with a time earlier!");
}

}  // namespace talvex
