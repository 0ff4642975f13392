// Choice fields: one of a few texts, changed by cycling through them or by its first letter.
#include <algorithm>

#include "runtime/console/console.h"
#include "runtime/console/fields.h"
#include "runtime/console/keys.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::console {

// Keeps the operator's choice as an index into a list of texts, apart from the variable: show()
// derives the index from the variable, key() moves it and redraws, and read() writes the chosen
// text back. An index of -1 means that the variable matches no item.
ChoiceField::ChoiceField(Layout& layout, int row, int col, TextRef var,
                         std::vector<std::string> items, std::vector<int> item_cols)
    : Field(layout, row, col), var_(var), items_(std::move(items)), item_cols_(std::move(item_cols)),
      width_(0) {
  for (const auto& item : items_) width_ = std::max(width_, static_cast<int>(text::utf8_length(item)));
}

void ChoiceField::show() {
  index_ = -1;
  // The loop runs on after a match, so among equal items the last one is chosen.
  for (size_t i = 0; i < items_.size(); ++i)
    if (text::compare_padded(text::trim(var_.get()), items_[i]) == 0) index_ = static_cast<int>(i);
  shown_ = index_;
  draw();
}

void ChoiceField::read() {
  // Without a chosen item the variable keeps its unlisted text. An empty variable has no length to
  // preserve, so the widest item's is used.
  if (index_ >= 0) var_.set(items_[static_cast<size_t>(index_)], var_.get().empty() ? static_cast<size_t>(width_) : var_.length());
}

void ChoiceField::draw() {
  std::string chosen = index_ >= 0 ? items_[static_cast<size_t>(index_)] : "";
  put(row_, col_, text::fit(chosen, static_cast<size_t>(width_)), normal_attr());
  // Only items that have a column are listed beside the field; item_cols_ may be empty.
  for (size_t i = 0; i < item_cols_.size() && i < items_.size(); ++i)
    put(row_, item_cols_[i], items_[i], static_cast<int>(i) == index_ ? highlight_attr() : normal_attr());
}

Move ChoiceField::key(int& key) {
  int n = static_cast<int>(items_.size());
  switch (key) {
    case keys::kEnter: case keys::kTab: case keys::kDown: return Move::Forward;
    case keys::kEsc: case keys::kShiftTab: case keys::kUp: return Move::Back;
    case ' ': case keys::kRight: index_ = (index_ + 1) % n; break;
    // Both 0 and -1 wrap to the last item.
    case keys::kLeft: index_ = index_ <= 0 ? n - 1 : index_ - 1; break;
    case keys::kHome: index_ = 0; break;
    case keys::kEnd: index_ = n - 1; break;
    default: {
      int found = -1;
      if (keys::is_printable(key))
        for (int step = 1; step <= n && found < 0; ++step) {
          // Starts after the current item and reaches it last, so repeating a letter cycles
          // through its items: from 1 of 4 the order is 2, 3, 0, 1.
          int i = (std::max(index_, 0) + step) % n;
          if (keys::is_initial(key, items_[i]))
            found = i;
        }
      if (found < 0) {
        con().tone();
        return Move::None;
      }
      index_ = found;
    }
  }
  draw();
  return Move::None;
}

}  // namespace talvex::console
