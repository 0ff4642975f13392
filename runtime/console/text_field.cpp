// Text fields: lines of one width over one string, a window of rows of them on the screen,
// scrolling to keep the cursor's line in view. Typing never moves text from one line to another.
#include <algorithm>

#include "runtime/console/console.h"
#include "runtime/console/fields.h"
#include "runtime/console/keys.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::console {

TextField::TextField(Layout& layout, int row, int col, int rows, int width, int lines, TextRef var)
    : Field(layout, row, col), rows_(rows), width_(width), lines_(lines), var_(var),
      text_(text::to_utf32(text::fit(var.get(), static_cast<size_t>(lines * width)))), shown_(text_) {}

void TextField::show() {
  text_ = shown_ = text::to_utf32(text::fit(var_.get(), static_cast<size_t>(lines_ * width_)));
  pos_ = top_ = 0;
  draw();
}

void TextField::read() { var_.set(text::to_utf8(text_), text_.size()); }

void TextField::draw() {
  int line = std::min(pos_, static_cast<int>(text_.size()) - 1) / width_;
  if (line < top_) top_ = line;
  if (line >= top_ + rows_) top_ = line - rows_ + 1;
  for (int r = 0; r < rows_; ++r)
    put(row_ + r, col_, text::to_utf8(std::u32string_view(text_).substr(static_cast<size_t>((top_ + r) * width_), static_cast<size_t>(width_))),
        normal_attr());
}

Move TextField::begin(Arrival arrival) {
  if (arrival != Arrival::Resume) pos_ = 0;
  draw();
  return Move::None;
}

std::optional<std::pair<int, int>> TextField::cursor() const {
  int at = std::min(pos_, static_cast<int>(text_.size()) - 1);
  return std::pair{screen_row(row_ + at / width_ - top_), screen_col(col_ + at % width_)};
}

// The length of the line from line_start without its trailing blanks.
int TextField::line_end(int line_start) const {
  std::u32string_view line = std::u32string_view(text_).substr(static_cast<size_t>(line_start), static_cast<size_t>(width_));
  return static_cast<int>(line.find_last_not_of(U' ') + 1);
}

void TextField::move_to(int pos) {
  if (pos >= 0 && pos <= static_cast<int>(text_.size())) pos_ = pos;
}

bool TextField::type(int key) {
  bool line_start = pos_ % width_ == 0;  // a mark never composes with the line above
  keys::Typed t = keys::typed(key, pos_ > 0 && !line_start ? text_[static_cast<size_t>(pos_ - 1)] : 0);
  if (t.kind == keys::Typed::ReplaceBefore) {
    text_[static_cast<size_t>(pos_ - 1)] = t.ch;
    return true;
  }
  char32_t ch = t.ch;
  if (t.kind == keys::Typed::None || pos_ >= static_cast<int>(text_.size())) return false;  // past the last line's end
  if (con().insert_mode()) {
    int end = (pos_ / width_ + 1) * width_ - 1;  // the last character of the cursor's line
    if (text_[static_cast<size_t>(end)] != ' ') return false;
    text_.erase(static_cast<size_t>(end), 1);
    text_.insert(static_cast<size_t>(pos_), 1, ch);
  } else {
    text_[static_cast<size_t>(pos_)] = ch;
  }
  ++pos_;
  return true;
}

Move TextField::key(int& key) {
  int size = static_cast<int>(text_.size());
  int at = std::min(pos_, size - 1);  // past the end the cursor shows on the last character
  int line_start = at / width_ * width_;
  auto erase_at = [&](int p) {  // the rest of the line moves up one place
    int end = p / width_ * width_ + width_;
    text_.erase(static_cast<size_t>(p), 1);
    text_.insert(static_cast<size_t>(end - 1), 1, ' ');
  };
  bool ok = true;
  if (keys::is_printable(key)) {
    ok = type(key);
  } else {
    switch (key) {
      case keys::kTab: return Move::Forward;
      case keys::kEsc: case keys::kShiftTab: return Move::Back;
      case keys::kLeft: move_to(pos_ - 1); break;
      case keys::kRight: move_to(pos_ + 1); break;
      case keys::kUp: if (at - width_ >= 0) pos_ = at - width_; break;
      case keys::kDown: if (pos_ + width_ < size) pos_ += width_; break;
      case keys::kPgUp: pos_ = std::max(at - rows_ * width_, at % width_); break;
      case keys::kPgDn: while (pos_ + width_ < size && pos_ < line_start + rows_ * width_) pos_ += width_; break;
      case keys::kHome: pos_ = line_start; break;
      case keys::kEnd:
        pos_ = line_start + std::min(line_end(line_start), width_ - 1);
        break;
      case keys::kEnter: if (line_start + width_ < size) pos_ = line_start + width_; break;
      case keys::kBackspace:
        if (pos_ > line_start && pos_ < size) erase_at(--pos_);
        else if (pos_ == size) text_[static_cast<size_t>(--pos_)] = ' ';
        break;
      case keys::kDel: if (pos_ < size) erase_at(pos_); break;
      case keys::kIns: con().set_insert_mode(!con().insert_mode()); break;
      default: ok = false;
    }
  }
  if (!ok) con().tone();
  draw();
  return Move::None;
}

}  // namespace talvex::console
