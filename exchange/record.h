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

// The parsers fill one Record again and again: its first count fields are the record's, the
// slots beyond them are kept only so that their strings need no new memory.
struct Record {
  std::vector<Field> slots;
  size_t count = 0;
  size_t number = 0;     // 1 for the file's first record
  bool cut_off = false;  // the file ended inside this record

  std::span<const Field> fields() const { return {slots.data(), count}; }
  // A new field at the end, its strings emptied.
  Field& add() {
    if (count == slots.size()) slots.emplace_back();
    Field& f = slots[count++];
    f.name.clear();
    f.value.clear();
    return f;
  }
};

// A field to write. type is the ADIF data type indicator (S string, M multiline string, N number,
// D date, T time, E enumeration, B boolean). An intl field has an _INTL twin that holds the text
// as it is where the file allows it (ADX); an application field is written as TALVEX's own.
struct OutField {
  std::string_view name;  // "NAME"; an application field without its APP_TALVEX_ prefix
  std::string value;      // UTF-8
  char type = 'S';
  bool intl = false;
  bool app = false;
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
