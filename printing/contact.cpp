// The precondition and the equipment lookup of the card and the label, the country lookup of
// the envelope and the listing.
#include "printing/contact.h"

#include "data/lookups.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {

bool card_wanted(data::Program& p, std::string_view refusal) {
  if (text::compare_padded(text::upper(p.LOG.QSL), "NO") != 0) return true;
  MSG(p, refusal);
  return false;
}

void read_contact_equipment(data::Program& p) { data::read_equipment(p, p.LOG.EQU_ID); }

void read_contact_country(data::Program& p) { data::read_country(p, p.LOG.COU_ID); }

}  // namespace talvex
