#include "data/qso_number.h"

namespace talvex::data {

int32_t highest_qso(LogFile& log) {
  log.set_position(log.QSOID_KY);
  log.previous();
  if (log.error_code() == files::RECORD_NOT_AVAILABLE) return 0;
  return log.error_code() == 0 ? log.QSO_ID : -1;
}

bool add_contact(LogFile& log, int32_t highest_allowed) {
  constexpr int kTries = 50;  // each lost only to another add of the same moment
  for (int tried = 1;; ++tried) {
    log.add();
    if (log.error_code() != files::DUPLICATE_KEY || tried == kTries) break;
    if (!log.duplicate(log.QSOID_KY)) {  // another key's duplicate, or the check failed
      if (log.error_code() == 0) log.session().set_error(files::DUPLICATE_KEY);
      break;
    }
    const LogRecord contact = log;
    int32_t highest = highest_qso(log);
    static_cast<LogRecord&>(log) = contact;
    if (highest < 0) break;  // the read's failure
    if (highest >= highest_allowed) {
      log.session().set_error(files::DUPLICATE_KEY);
      break;
    }
    log.read(0);  // the highest contact is not this one's record
    log.QSO_ID = highest + 1;
  }
  return log.error_code() == files::NO_ERROR;
}

}  // namespace talvex::data
