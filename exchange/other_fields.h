// A contact's ADIF fields that the logbook's members have no place for, kept in LOG:ADIF_FIELDS
// as ADI text: <NAME:n>value per field, in the order they came, n counting the value's bytes of
// UTF-8. A field a member holds in a lossy form (a digital mode as DIG, a frequency to the kHz, a
// QSL status as a date) keeps its value as it came under its own name, and the value the member
// then exported under "~NAME" ("<~MODE:0>" for none): while the member still exports that value,
// the export writes the original instead; once the operator has changed the member, its own.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "exchange/record.h"

namespace talvex::exchange {

// The fields of a stored text, in order. The stored text loses the last value's trailing
// blanks, which its length gives back; a field cut short by the size of the member is left out.
std::vector<Field> read_other_fields(std::string_view stored);

// Fields into the text of a member of characters characters: each that fits, in order; the
// names of those that did not (left out).
std::vector<std::string> write_other_fields(const std::vector<Field>& fields, size_t characters, std::string& out);

// Adds to the stored text the fields of came that it has none of by name (an exported value and
// its original go by the original's name), as far as they fit in LOG:ADIF_FIELDS; whether any
// was added.
bool add_new_fields(std::string& stored, std::string_view came);

// The prefix of the value a member exported when its original was kept.
inline constexpr std::string_view kExportedPrefix = "~";

}  // namespace talvex::exchange
