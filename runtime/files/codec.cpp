// Moves field values between record buffers and SQLite statements.
#include "runtime/files/codec.h"

#include <sqlite3.h>

#include "runtime/text/cp437.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::files {
namespace {

int bind(sqlite3_stmt* stmt, int index, const Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return sqlite3_bind_int64(stmt, index, *i);
  const auto& s = std::get<std::string>(v);
  // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so v must stay
  // unchanged in place until the step is done.
  return sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
}

}  // namespace

// Cutting comes before clipping, so blanks left at the end by the cut go too: "ab cd" at size 3
// becomes "ab " and is stored as "ab".
std::string encode_text(std::string_view member, size_t size) {
  return std::string(text::clip(member.substr(0, text::utf8_offset(member, size))));
}

Value encode(const FieldDef& field, const Slot& slot) {
  if (field.type == FieldType::STRING) return encode_text(*std::get<text::FixedText*>(slot), field.size);
  return std::visit(
      [](auto* member) -> Value {
        // STRING fields have returned above; this branch is needed because visit must compile for
        // every member type.
        if constexpr (std::is_same_v<decltype(member), text::FixedText*>) return int64_t{0};
        else return static_cast<int64_t>(*member);
      },
      slot);
}

void decode_text(sqlite3_stmt* row, int col, std::string& member, size_t size) {
  // The text is fetched before its byte count because sqlite3_column_text may convert the value,
  // and the count must be that of the converted form. NULL gives an empty view, hence an all-blank
  // member.
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, col));
  decode_text(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(row, col))), member, size);
}

void decode_text(std::string_view utf8, std::string& member, size_t size) {
  size_t i = 0;  // an ASCII start, the common case, is copied in one piece
  while (i < utf8.size() && i < size && static_cast<uint8_t>(utf8[i]) < 0x80) ++i;
  member.assign(utf8.substr(0, i));
  // From here bytes and characters are counted apart: "aé" at size 4 has i = 1 and chars = 1, then
  // é moves i to 3 but chars to 2, leaving two blanks to add.
  size_t chars = i;
  for (; i < utf8.size() && chars < size; ++chars) {
    auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) member += utf8[i++];
    else text::append_utf8(member, text::decode_utf8(utf8, i));  // an invalid sequence as '?'
  }
  member.append(size - chars, ' ');
}

void decode(const FieldDef& field, const Slot& slot, sqlite3_stmt* row, int col) {
  if (field.type == FieldType::STRING) {
    decode_text(row, col, std::get<text::FixedText*>(slot)->storage(), field.size);
    return;
  }
  decode_integer(slot, sqlite3_column_int64(row, col));
}

void decode_integer(const Slot& slot, int64_t v) {
  std::visit(
      [v](auto* member) {
        using T = std::remove_pointer_t<decltype(member)>;
        // The cast narrows to the member's own width without a range check; a text member is left
        // as it was.
        if constexpr (!std::is_same_v<T, text::FixedText>) *member = static_cast<T>(v);
      },
      slot);
}

// Whatever is not stored as an integer comes back as text, NULL as the empty string.
Value column_value(sqlite3_stmt* row, int col) {
  if (sqlite3_column_type(row, col) == SQLITE_INTEGER) return int64_t{sqlite3_column_int64(row, col)};
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, col));
  return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(row, col)));
}

// SQLite numbers parameters from 1, so an empty list returns 1.
int bind_all(sqlite3_stmt* stmt, const std::vector<Value>& values) {
  int param = 1;
  for (const Value& v : values) bind(stmt, param++, v);
  return param;
}

}  // namespace talvex::files
