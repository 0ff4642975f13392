// The precondition and the equipment lookup of the card and the label, the country lookup of
// the envelope and the listing.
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

void read_contact_country(data::Program& p) {
  p.COU.ID = p.LOG.COU_ID;
  p.COU.read(p.COU.ID_KY);
  if (p.COU.error_code() != 0) p.COU.clear();
}

}  // namespace talvex
