// Helpers for the row builders of table descriptions.
#include "engines/browse.h"

#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::engines {

RowText& RowText::put(int col, std::string_view text) {
  size_t width = text::utf8_length(text_);
  if (col < col_ || col - col_ >= static_cast<int>(width)) return *this;  // off the row
  size_t at = static_cast<size_t>(col - col_);
  std::string_view put = text::slice(text, 0, width - at);
  size_t n = text::utf8_length(put);
  std::string row(text::slice(text_, 0, at));
  row += put;
  row += text::slice(text_, at + n);
  text_ = std::move(row);
  return *this;
}

std::string format_number(console::IntRef value, console::NumberPicture picture) {
  return text::format_number(value.get(), picture);
}

}  // namespace talvex::engines
