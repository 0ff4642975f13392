#include "data/qso_number.h"

namespace talvex::data {

int32_t highest_qso(LogFile& log) {
  log.set_position(log.QSOID_KY);
  log.previous();
  if (log.error_code() == files::RECORD_NOT_AVAILABLE) return 0;
  return log.error_code() == 0 ? log.QSO_ID : -1;
}

int32_t next_free_qso(LogFile& log) {
  const LogRecord contact = log;
  int32_t highest = highest_qso(log);
  static_cast<LogRecord&>(log) = contact;
  if (highest < 0) return 0;
  log.read(0);  // the highest contact is not this one's record
  return highest + 1;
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
    int32_t next = next_free_qso(log);
    if (next == 0) break;  // the read's failure
    if (next > highest_allowed) {
      log.session().set_error(files::DUPLICATE_KEY);
      break;
    }
    log.QSO_ID = next;
  }
  return log.error_code() == files::NO_ERROR;
}

}  // namespace talvex::data
