// The precondition and the equipment lookup of the card and the label.
#include "printing/contact.h"

#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {

bool card_wanted(data::Program& p, std::string_view refusal) {
  if (text::compare_padded(text::upper(p.LOG.QSL), "NO") != 0) return true;
  MSG(p, refusal);
  return false;
}

void read_contact_equipment(data::Program& p) {
  p.EQU.ID = p.LOG.EQU_ID;
  p.EQU.read(p.EQU.ID_KY);
  if (p.EQU.error_code() != 0) p.EQU.clear();
}

}  // namespace talvex
