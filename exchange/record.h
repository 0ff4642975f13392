// One ADIF record as the parsers hand it on and the writers take it: fields by name, values as
// UTF-8 text.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::exchange {

// A field as read: the name in capitals ("APP_TALVEX_QSB" for an application field in either
// form), the value as text.
struct Field {
  std::string name;
  std::string value;
};

// What the parsers take of one record. A value of more than kLongestValue bytes (far beyond the
// largest the logbook keeps, the memo's 918 characters: at most 3,706 bytes of UTF-8 with its
// line breaks), a name of more than kLongestName bytes or more than kMostFields fields (far more
// than real records hold: an export of this program writes at most 44) rejects the record, and
// what is beyond the limit is passed over unread: a record in flight never holds more than
// kMostFields values of kLongestValue bytes, some 16 MB.
inline constexpr size_t kLongestValue = 32 * 1024;
inline constexpr size_t kLongestName = 100;
inline constexpr size_t kMostFields = 500;

// The parsers fill one Record again and again: its first count fields are the record's, the
// slots beyond them are kept only so that their strings need no new memory.
struct Record {
  std::vector<Field> slots;
  size_t count = 0;
  size_t number = 0;     // 1 for the file's first record
  bool cut_off = false;  // the file ended inside this record
  bool whole_fields = false;  // cut off after a whole field, not inside one (ADI: only <EOR> is missing)
  std::string refused;   // why the record is rejected as read (beyond the limits above); "" if not

  std::span<const Field> fields() const { return {slots.data(), count}; }
  // A new field at the end, its strings emptied.
  Field& add() {
    if (count == slots.size()) slots.emplace_back();
    Field& f = slots[count++];
    f.name.clear();
    f.value.clear();
    return f;
  }
  bool full() const { return count >= kMostFields; }
  // A new field as add() makes it while the record has room; nullptr, the record refused, when it
  // is full.
  Field* add_within_limit() {
    if (!full()) return &add();
    refuse_field();
    return nullptr;
  }
  // The record refused for a field beyond kMostFields.
  void refuse_field() { refuse("over " + std::to_string(kMostFields) + " fields"); }
  // The record refused for why; the first reason stands.
  void refuse(std::string why) {
    if (refused.empty()) refused = std::move(why);
  }
  // The record refused for a value of more than kLongestValue bytes in the field name.
  void refuse_value(std::string_view name) {
    refuse(std::string(name) + " is over " + std::to_string(kLongestValue) + " bytes");
  }
  // Empty for the next record.
  void restart() {
    count = 0;
    refused.clear();
  }
};

// A field to write. type is the ADIF data type indicator (S string, M multiline string, N number,
// D date, T time, E enumeration, B boolean). An intl field has an _INTL twin that holds the text
// as it is where the file allows it (ADX); an application field is written as TALVEX's own.
struct OutField {
  std::string name;   // "NAME"; an application field without its APP_TALVEX_ prefix
  std::string value;  // UTF-8
  char type = 'S';
  bool intl = false;
  bool app = false;
  // A field of another program kept with the contact, written under its name as it came
  // ("GRIDSQUARE", "APP_X_Y"), without a type.
  bool other = false;
};

// Names in capitals, as the parsers hand them on: a-z turned into A-Z in place.
inline void to_capitals(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Whether s is the capitals' name in any case.
inline bool is_name(std::string_view s, std::string_view capitals) {
  if (s.size() != capitals.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if ((s[i] >= 'a' && s[i] <= 'z' ? s[i] - 'a' + 'A' : s[i]) != capitals[i]) return false;
  return true;
}

// The writers' common header values.
inline constexpr std::string_view kAdifVersion = "3.1.6";
inline constexpr std::string_view kProgramId = "TALVEX";
inline constexpr std::string_view kAppPrefix = "APP_TALVEX_";

}  // namespace talvex::exchange
