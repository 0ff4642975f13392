// Helpers for the row builders of table descriptions.
#include "engines/browse.h"

#include <algorithm>

namespace talvex::engines {

RowText& RowText::put(int col, std::string_view text) {
  if (col < col_ || col - col_ >= static_cast<int>(text_.size())) return *this;  // off the row
  size_t at = static_cast<size_t>(col - col_);
  size_t n = std::min(text.size(), text_.size() - at);
  text_.replace(at, n, text.substr(0, n));
  return *this;
}

std::string format_number(console::IntRef value, console::NumberPicture picture) {
  return text::format_number(value.get(), picture);
}

}  // namespace talvex::engines
