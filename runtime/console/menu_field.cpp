// Menu fields: a highlight over item cells, moved by direction, by order or by first letter.
#include <cstdlib>

#include "runtime/console/console.h"
#include "runtime/console/fields.h"
#include "runtime/console/keys.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::console {

MenuField::MenuField(Layout& layout, TextRef var, std::vector<MenuItem> items, int width)
    : Field(layout, items.empty() ? 1 : items[0].row, items.empty() ? 1 : items[0].col), var_(var),
      items_(std::move(items)), width_(width) {}

void MenuField::show() {
  index_ = 0;
  for (size_t i = 0; i < items_.size(); ++i)
    if (!text::trim(var_.get()).empty() && text::compare_padded(text::trim(var_.get()), text::trim(items_[i].text)) == 0)
      index_ = static_cast<int>(i);
  draw();
}

void MenuField::read() {
  if (!items_.empty())
    var_.set(items_[static_cast<size_t>(index_)].text, var_.get().empty() ? static_cast<size_t>(width_) : var_.length());
}

void MenuField::draw() {
  for (size_t i = 0; i < items_.size(); ++i)
    put(items_[i].row, items_[i].col, text::fit(items_[i].text, static_cast<size_t>(width_)),
        static_cast<int>(i) == index_ ? highlight_attr() : normal_attr());
}

// The nearest item in a direction: up and down look at the nearest row above or below, then the
// nearest column; left and right stay on the row.
int MenuField::find(int key) const {
  const MenuItem& at = items_[static_cast<size_t>(index_)];
  int best = -1;
  auto score = [&](const MenuItem& m) -> long {
    switch (key) {
      case keys::kUp: return m.row < at.row ? (at.row - m.row) * 1000L + std::abs(m.col - at.col) : -1;
      case keys::kDown: return m.row > at.row ? (m.row - at.row) * 1000L + std::abs(m.col - at.col) : -1;
      case keys::kLeft: return m.row == at.row && m.col < at.col ? at.col - m.col : -1;
      default: return m.row == at.row && m.col > at.col ? m.col - at.col : -1;
    }
  };
  long best_score = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    long s = score(items_[i]);
    if (s >= 0 && (best_score < 0 || s < best_score)) {
      best_score = s;
      best = static_cast<int>(i);
    }
  }
  return best;
}

Move MenuField::key(int& key) {
  int n = static_cast<int>(items_.size());
  if (n == 0) return key == keys::kEsc ? Move::Back : Move::None;
  switch (key) {
    case keys::kEnter: return Move::Forward;
    case keys::kEsc: return Move::Back;
    case keys::kUp: case keys::kDown: case keys::kLeft: case keys::kRight: {
      int to = find(key);
      if (to < 0 && key == keys::kUp) {  // nothing above: as Esc
        key = keys::kEsc;
        return Move::Back;
      }
      if (to < 0) return Move::None;
      index_ = to;
      break;
    }
    case keys::kHome: index_ = 0; break;
    case keys::kEnd: index_ = n - 1; break;
    case keys::kTab: index_ = (index_ + 1) % n; break;
    case keys::kShiftTab: index_ = (index_ + n - 1) % n; break;
    default: {
      if (!keys::is_printable(key)) {
        con().tone();
        return Move::None;
      }
      for (int step = 1; step <= n; ++step) {
        int i = (index_ + step) % n;
        if (keys::is_initial(key, text::trim(items_[static_cast<size_t>(i)].text))) {
          index_ = i;
          break;
        }
      }
    }
  }
  read();
  draw();
  return Move::None;
}

// Enter chooses the highlighted item, a move back (Esc) chooses none; any other completion
// (a completion key, a whole pass, which completes forward with key 0) leaves the choice as it was.
bool MenuField::finish(Move move, int key) {
  if (move == Move::Forward && key == keys::kEnter) con().chosen_ = index_ + 1;
  if (move == Move::Back) con().chosen_ = 0;
  read();
  return true;
}

}  // namespace talvex::console
