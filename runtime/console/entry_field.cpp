// Entry fields: typing over a picture with a cursor, in overwrite or insert mode. The text typed
// stays in the field until it completes; then it goes into the variable if the picture takes it.
// The field edits its text as characters (code points), so each position is one cell.
#include <algorithm>

#include "runtime/console/console.h"
#include "runtime/console/fields.h"
#include "runtime/console/keys.h"
#include "runtime/console/layout.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::console {

EntryField::EntryField(Layout& layout, int row, int col, std::unique_ptr<Binding> binding, int width)
    : Field(layout, row, col), binding_(std::move(binding)),
      width_(width > 0 ? std::min(width, binding_->length()) : binding_->length()),
      text_(text::to_utf32(binding_->format())), shown_(text_) {
  for (int i = 0; i < binding_->length(); ++i) templated_ = templated_ || binding_->fixed(i);
}

void EntryField::show() {
  text_ = shown_ = text::to_utf32(binding_->format());
  pos_ = offset_ = 0;
  draw(false);
}

void EntryField::read() { binding_->store(text::to_utf8(text_)); }

void EntryField::draw(bool active) {
  int len = static_cast<int>(text_.size());
  if (pos_ < offset_) offset_ = pos_;
  if (std::min(pos_, len - 1) >= offset_ + width_) offset_ = std::min(pos_, len - 1) - width_ + 1;
  put(row_, col_, text::to_utf8(std::u32string_view(text_).substr(static_cast<size_t>(offset_), static_cast<size_t>(width_))),
      active ? active_attr() : normal_attr());
}

Move EntryField::begin(Arrival arrival) {
  if (arrival != Arrival::Resume) {
    pos_ = 0;
    while (pos_ < static_cast<int>(text_.size()) && binding_->fixed(pos_)) ++pos_;
    fresh_ = true;
  }
  draw(true);
  return Move::None;
}

std::optional<std::pair<int, int>> EntryField::cursor() const {
  int at = std::min(pos_, static_cast<int>(text_.size()) - 1);
  return std::pair{screen_row(row_), screen_col(col_ + at - offset_)};
}

// Moves the cursor by one editable position; it may stand just after the last character.
void EntryField::step(int delta) {
  int len = static_cast<int>(text_.size());
  int p = pos_ + delta;
  while (p >= 0 && p < len && binding_->fixed(p)) p += delta;
  if (p >= 0 && p <= len) pos_ = p;
}

// A picture with fixed characters keeps every character in its place; otherwise the rest of the
// text moves up.
void EntryField::erase(int pos) {
  if (templated_) {
    text_[static_cast<size_t>(pos)] = ' ';
  } else {
    text_.erase(static_cast<size_t>(pos), 1);
    text_ += ' ';
  }
}

bool EntryField::type(int key) {
  keys::Typed t = keys::typed(key, pos_ > 0 ? text_[static_cast<size_t>(pos_ - 1)] : 0);
  if (t.kind == keys::Typed::ReplaceBefore) return compose_before(binding_->typed_as(t.ch));
  char32_t ch = binding_->typed_as(t.ch);
  int len = static_cast<int>(text_.size());
  if (t.kind == keys::Typed::None || pos_ >= len || !binding_->accepts(pos_, ch)) return false;
  if (fresh_) {
    for (int i = 0; i < len; ++i)
      if (!binding_->fixed(i)) text_[static_cast<size_t>(i)] = ' ';
    fresh_ = false;
  }
  bool shifts = con().insert_mode() && !templated_;
  if (shifts) {
    if (text_.back() != ' ') return false;  // full: nothing may fall off the end
    text_.pop_back();
    text_.insert(static_cast<size_t>(pos_), 1, ch);
  } else {
    text_[static_cast<size_t>(pos_)] = ch;
  }
  step(1);
  return true;
}

// A combining mark typed after a character: the two become the composed character where it stood.
bool EntryField::compose_before(char32_t composed) {
  int at = pos_ - 1;
  if (fresh_ || binding_->fixed(at) || !binding_->accepts(at, composed)) return false;
  text_[static_cast<size_t>(at)] = composed;
  return true;
}

Move EntryField::key(int& key) {
  int len = static_cast<int>(text_.size());
  bool ok = true;
  if (keys::is_printable(key)) {
    ok = type(key);
  } else {
    switch (key) {
      case keys::kEnter: case keys::kTab: case keys::kDown: return Move::Forward;
      case keys::kEsc: case keys::kShiftTab: case keys::kUp: return Move::Back;
      case keys::kLeft: step(-1); break;
      case keys::kRight: step(1); break;
      case keys::kHome: pos_ = 0; if (binding_->fixed(0)) step(1); break;
      case keys::kEnd:
        pos_ = static_cast<int>(text_.find_last_not_of(U' ') + 1);
        if (pos_ < len && binding_->fixed(pos_)) step(1);
        break;
      case keys::kBackspace:
        if (pos_ > 0) {
          int before = pos_;
          step(-1);
          if (pos_ < before) erase(pos_);
        }
        break;
      case keys::kDel: if (pos_ < len) erase(pos_); break;
      case keys::kIns: con().set_insert_mode(!con().insert_mode()); break;
      default: ok = false;
    }
    fresh_ = false;
  }
  if (!ok) con().tone();
  draw(true);
  return Move::None;
}

bool EntryField::finish(Move move, int) {
  if (!binding_->store(text::to_utf8(text_)) && move == Move::Forward) {
    con().tone();
    layout_.refused(binding_->expected());
    return false;
  }
  // The variable as the picture shows it: a number aligned, a date in full; a text the variable
  // could not take is undone, the variable keeping its value.
  text_ = text::to_utf32(binding_->format());
  if (move != Move::Stay) pos_ = offset_ = 0;
  draw(false);
  return true;
}

}  // namespace talvex::console
