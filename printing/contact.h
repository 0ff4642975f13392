// What the single-contact printouts share about the contact in the logbook buffer.
#pragma once
#include <string_view>

#include "data/program.h"

namespace talvex {

// False, having shown refusal through MSG, when the contact's Ack-QSL is "No" in any case: the
// operator marked that no card is to be sent, so neither a card nor a label is printed.
bool card_wanted(data::Program& p, std::string_view refusal);

// Reads the equipment of the contact (EQU:ID = LOG:EQU_ID) into the equipment buffer, or clears
// the buffer (blank texts, 0 watts) when there is none.
void read_contact_equipment(data::Program& p);

// Reads the country of the contact (COU:ID = LOG:COU_ID) into the country buffer, or clears the
// buffer (blank name, division 0) when there is none: the envelope and the listing.
void read_contact_country(data::Program& p);

}  // namespace talvex
