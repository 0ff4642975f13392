// The page routines. Every position is an index seek in the table's key; only the records of
// the page are read, one more for a step up or down, and the rows are kept with their key
// components so that the page can be found again after the file changed beneath it.
#include "engines/browse_page.h"

#include <algorithm>
#include <cassert>

#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::engines {
namespace {

KeyValue value_of(const files::Slot& slot) {
  return std::visit(
      [](auto* m) -> KeyValue {
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(m)>, text::FixedText>) return m->str();
        else return static_cast<int64_t>(*m);
      },
      slot);
}

void restore(const files::Slot& slot, const KeyValue& v) {
  std::visit(
      [&v](auto* m) {
        using T = std::remove_pointer_t<decltype(m)>;
        if constexpr (std::is_same_v<T, text::FixedText>) m->assign(std::get<std::string>(v));
        else *m = static_cast<T>(std::get<int64_t>(v));
      },
      slot);
}

// Text typed into the search field as the value of a search component.
void put_search(const files::Slot& slot, std::string_view typed, int decimals) {
  std::string_view text = text::clip(typed);
  if (auto* s = std::get_if<text::FixedText*>(&slot)) {
    (*s)->assign(text);
    return;
  }
  std::visit(
      [text, decimals](auto* m) {
        if constexpr (!std::is_same_v<std::remove_pointer_t<decltype(m)>, text::FixedText>) {
          console::IntRef ref(*m);
          console::NumberPicture picture{.digits = static_cast<int>(text.size()), .decimals = decimals, .sign = true};
          if (!console::bind_number(ref, picture)->store(text)) ref.set(0);  // no number: from the start
        }
      },
      slot);
}

}  // namespace

Page::Page(Program& p, const Table& t, console::Window& window, int32_t& bar)
    : p_(p), t_(t), file_(*t.file), window_(window), bar_(bar), buffer_(p.FILES) {}

void Page::take_range() {
  if (t_.range) range_ = value_of(t_.components.front());
}

void Page::restore_range() {
  if (range_) restore(t_.components.front(), *range_);
}

bool Page::in_range() { return !range_ || value_of(t_.components.front()) == *range_; }

// Before the first record (fill LOW_VALUES) or after the last (HIGH_VALUES) of the file or range.
void Page::position_end(int fill) {
  file_.clear(fill);
  if (!range_) return file_.set_position(t_.key);
  restore_range();
  file_.set_position_from_buffer(t_.key);
}

void Page::position_at(const PageEntry& e) {
  for (size_t i = 0; i < e.key.size(); ++i) restore(t_.components[i], e.key[i]);
  file_.set_position_at(t_.key, e.recno);
}

PageEntry Page::entry() {
  PageEntry e{file_.record_number(), {}, {}};
  for (const files::Slot& c : t_.components) e.key.push_back(value_of(c));
  e.row = text::fit(t_.row(), static_cast<size_t>(t_.list.width));
  return e;
}

// A record of another range value ends the table as the end of the file does.
bool Page::fill_next() {
  file_.next();
  if (file_.error_code() != 0) return false;
  if (!in_range()) {
    restore_range();
    return false;
  }
  buffer_.add(entry());
  if (count() > t_.list.rows) {  // the first row drops off
    buffer_.get(1);
    buffer_.remove();
  }
  return true;
}

bool Page::fill_previous() {
  file_.previous();
  if (file_.error_code() != 0) return false;
  if (!in_range()) {
    restore_range();
    return false;
  }
  buffer_.add(entry(), 1);
  if (count() > t_.list.rows) {  // the last row drops off
    buffer_.get(t_.list.rows + 1);
    buffer_.remove();
  }
  return true;
}

void Page::first() {
  buffer_.free();
  position_end(files::LOW_VALUES);
  file_.expect_reads(t_.list.rows);
  for (int i = 0; i < t_.list.rows && fill_next(); ++i) {}
  bar_ = 1;
  show();
}

void Page::last() {
  int32_t keep = bar_;
  buffer_.free();
  position_end(files::HIGH_VALUES);
  file_.expect_reads(t_.list.rows);
  for (int i = 0; i < t_.list.rows && fill_previous(); ++i) {}
  bar_ = keep;
  show();
}

void Page::find() {
  restore_range();
  file_.set_position_at(t_.key, target);
  if (target == 0) {
    file_.next();
    if (file_.error_code() == 0) target = file_.record_number();
    file_.skip(-1);
  }
  buffer_.free();
  next_page();
}

// From a full page this scrolls by up to N records; from an empty one it never shows a part
// page while N records follow in the file: the last page instead.
void Page::next_page() {
  bool was_empty = count() == 0;
  for (int i = 0; i < t_.list.rows; ++i) {
    if (fill_next()) continue;
    if (was_empty) return last();
    break;
  }
  show();
}

void Page::previous_page() {
  for (int i = 0; i < t_.list.rows && fill_previous(); ++i) {}
  show();
}

void Page::same() {
  if (count() == 0) return first();
  PageEntry head = *buffer_.get(1);
  position_at(head);
  file_.expect_reads(t_.list.rows);
  buffer_.free();
  next_page();
}

void Page::refresh() {
  const PageEntry* e = buffer_.get(bar_);
  int32_t keep = bar_;
  int32_t wanted = e ? e->recno : 0;
  target = wanted;
  same();
  const PageEntry* now = buffer_.get(bar_);
  if (!now || now->recno != wanted) bar_ = std::clamp(keep, 1, std::max(1, count()));
}

bool Page::set_next() { return set_beyond(true, t_.list.rows); }
bool Page::set_previous() { return set_beyond(false, t_.list.rows); }

// The position on the last row shown (forward) or the first, and past it, for the reads that
// follow in that direction.
bool Page::set_beyond(bool forward, int reads) {
  if (count() == 0) return false;
  position_at(*buffer_.get(forward ? count() : 1));
  file_.expect_reads(1 + reads);
  file_.skip(forward ? 1 : -1);
  return true;
}

bool Page::step(bool forward) {
  bool full = count() == t_.list.rows;
  bool added = set_beyond(forward, 1) && (forward ? fill_next() : fill_previous());
  if (!added) return false;
  if (!full) {
    show();
    return true;
  }
  window_.console().scroll(window_.row() + t_.list.row - 1, window_.col() + t_.list.col - 1, t_.list.rows,
                           t_.list.width, forward ? 1 : -1);
  show_row(forward ? t_.list.rows : 1, buffer_.get(forward ? count() : 1)->row);
  file_.clear();
  restore_range();
  return true;
}

bool Page::get_record() {
  const PageEntry* e = buffer_.get(bar_);
  if (!e) return false;
  file_.read(e->recno);
  return file_.error_code() == 0;
}

void Page::search(std::string_view text) {
  file_.clear();
  restore_range();
  put_search(t_.components[range_ ? 1 : 0], text, t_.search.picture ? t_.search.picture->decimals : 0);
  file_.set_position_from_buffer(t_.key);
  file_.expect_reads(t_.list.rows);
  file_.next();
  if (file_.error_code() != 0 || !in_range()) {
    position_end(files::HIGH_VALUES);
    file_.previous();
  }
  target = file_.error_code() == 0 && in_range() ? file_.record_number() : 0;
  buffer_.free();
  if (target == 0) {
    file_.skip(-1);
    return next_page();
  }
  // The page starts at the entry found, already read, and goes on along the same walk: one
  // statement for the whole keystroke. Fewer entries than the page holds: the last page.
  buffer_.add(entry());
  int filled = 1;
  while (filled < t_.list.rows && fill_next()) ++filled;
  if (filled < t_.list.rows) return last();
  show();
}

bool Page::shows_any() {
  for (int i = 1; i <= count(); ++i)
    if (!text::trim(buffer_.get(i)->row).empty()) return true;
  return false;
}

void Page::show_row(int row, const std::string& text) { window_.write(t_.list.row + row - 1, t_.list.col, text); }

void Page::show() {
  for (int i = 1; i <= t_.list.rows; ++i) {
    const PageEntry* e = buffer_.get(i);
    show_row(i, e ? e->row : std::string(static_cast<size_t>(t_.list.width), ' '));
    if (e && e->recno == target) bar_ = i;
  }
  target = 0;
  file_.clear();
  restore_range();
  assert(count() <= t_.list.rows);
}

}  // namespace talvex::engines
