// Helpers for the row builders of table descriptions.
#include "engines/browse.h"

#include "runtime/text/cp437.h"
#include "runtime/text/unicode.h"

namespace talvex::engines {

RowText& RowText::put(int col, std::string_view text) {
  // Text that starts outside the row is dropped whole: with col_ 5 and ten cells, columns 5 to 14
  // are accepted.
  if (col < col_ || col - col_ >= static_cast<int>(text_.size())) return *this;  // off the row
  // The loop header leaves i alone: each branch below moves it past one character, so a multi-byte
  // one still fills a single cell.
  for (size_t at = static_cast<size_t>(col - col_), i = 0; at < text_.size() && i < text.size(); ++at) {
    auto b = static_cast<uint8_t>(text[i]);
    text_[at] = b < 0x80 ? (++i, b) : text::decode_utf8(text, i);
  }
  return *this;
}

std::string RowText::str() const { return text::to_utf8(text_); }

std::string format_number(console::IntRef value, console::NumberPicture picture) {
  return text::format_number(value.get(), picture);
}

}  // namespace talvex::engines
