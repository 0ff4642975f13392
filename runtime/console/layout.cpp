// The edit loop: one field at a time from begin to completion, pass-through fields and whole
// passes completing at once, completion keys ending the edit, F1 showing help.
#include "runtime/console/layout.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/console/keys.h"

namespace talvex::console {

// Builds the fields of a screen and edits the numbered ones one at a time. A call of edit() takes
// the current field from begin through its keys to finish and returns its number; complete()
// records the outcome and sets next_, which the program may change with next_field() before it
// calls again. In a whole pass, fields complete without keys until one refuses its value, the last
// is done or the program goes back.
Layout::Layout(const Window& window, std::string_view help_key)
    : con_(window.console()), row_(window.row()), col_(window.col()), help_(help_key),
      normal_(window.attr()) {}

Layout::Layout(Console& con, int row, int col, std::string_view help_key)
    : con_(con), row_(row), col_(col), help_(help_key) {}

void Layout::field_colours(uint8_t normal, uint8_t active) {
  normal_ = normal;
  active_ = active;
}

template <class F, class... A>
F& Layout::add(bool numbered, A&&... args) {
  auto f = std::make_unique<F>(*this, std::forward<A>(args)...);
  F& ref = *f;
  if (numbered) {
    fields_.push_back(std::move(f));
    // Counted after the push, so the first field is number 1; displays keep 0 and stay out of
    // editing.
    ref.number_ = count();
  } else {
    displays_.push_back(std::move(f));
  }
  return ref;
}

PassField& Layout::pass(int row, int col) { return add<PassField>(true, row, col); }

EntryField& Layout::entry(int row, int col, TextRef var, int n, int width) {
  return entry(row, col, bind_string(var, n), width);
}
EntryField& Layout::number(int row, int col, IntRef var, NumberPicture picture) {
  return entry(row, col, bind_number(var, picture));
}
EntryField& Layout::date(int row, int col, int32_t& var) { return entry(row, col, bind_date(var)); }
EntryField& Layout::time(int row, int col, int32_t& var) { return entry(row, col, bind_time(var)); }
EntryField& Layout::entry(int row, int col, std::unique_ptr<Binding> binding, int width) {
  return add<EntryField>(true, row, col, std::move(binding), width);
}

ChoiceField& Layout::choice(int row, int col, TextRef var, std::vector<std::string> items,
                            std::vector<int> item_cols) {
  return add<ChoiceField>(true, row, col, var, std::move(items), std::move(item_cols));
}
MenuField& Layout::menu(TextRef var, std::vector<MenuItem> items, int width) {
  return add<MenuField>(true, var, std::move(items), width);
}
PointField& Layout::point(int row, int col, int rows, int width, IntRef bar) {
  return add<PointField>(true, row, col, rows, width, bar);
}
TextField& Layout::text(int row, int col, int rows, int width, int lines, TextRef var) {
  return add<TextField>(true, row, col, rows, width, lines, var);
}

EntryField& Layout::display(int row, int col, std::unique_ptr<Binding> binding, int width) {
  return add<EntryField>(false, row, col, std::move(binding), width);
}
EntryField& Layout::display(int row, int col, TextRef var, int width) {
  return display(row, col, bind_string(var, width));
}
EntryField& Layout::display(int row, int col, std::function<std::string()> source, int width) {
  return display(row, col, bind_text(std::move(source), width));
}

Field& Layout::field(int number) const {
  if (number < 1 || number > count()) throw std::out_of_range("no field " + std::to_string(number));
  return *fields_[static_cast<size_t>(number - 1)];
}

void Layout::show(int first, int last) {
  // The range is cut to the fields there are: 0 to 99 on three fields shows 1 to 3.
  for (int n = std::max(first, 1); n <= std::min(last, count()); ++n) field(n).show();
}
void Layout::show_all() {
  show(1, count());
  show_displays();
}
void Layout::show_displays() {
  for (auto& d : displays_) d->show();
}
void Layout::read(int first, int last) {
  for (int n = std::max(first, 1); n <= std::min(last, count()); ++n) field(n).read();
}
void Layout::read_all() { read(1, count()); }

// The inner max keeps the upper bound at 1 on an empty layout, since std::clamp needs its bounds
// in order.
void Layout::next_field(int number) { next_ = std::clamp(number, 1, std::max(count(), 1)); }

void Layout::whole_pass() {
  pass_ = true;
  // Stays false until the first edit of the pass, so that a pass begun by going back to field 1 is
  // not ended at once by the check in edit().
  pass_started_ = false;
}

void Layout::complete(Field& f, Move move, int key, bool changed) {
  int n = f.number();
  con_.set_last_key(key);
  completed_ = n;
  changed_ = changed;
  last_move_ = move;
  // On the last field this leaves next_ where it is, so ending the edit is up to the caller.
  if (move == Move::Forward) next_ = std::min(n + 1, count());
  else if (move == Move::Back) next_ = std::max(n - 1, 1);
  else next_ = n;
  if (pass_ && n == count()) pass_ = false;
}

void Layout::place_cursor() {
  con_.field_cursor_.reset();
  if (editing_) con_.field_cursor_ = editing_->cursor();
}

int Layout::edit() {
  if (fields_.empty()) throw std::logic_error("edit on a layout without fields");
  // A pass ends when the program sends editing back to the field just completed or before it.
  if (pass_ && pass_started_ && next_ <= completed_) pass_ = false;
  Field& f = current();
  if (pass_) {
    pass_started_ = true;
    bool changed = f.changed();
    if (f.finish(Move::Forward, 0)) {
      complete(f, Move::Forward, 0, changed);
      return completed_;
    }
    pass_ = false;  // a value the variable cannot take: the operator edits it
  }
  // After field 3, next_ 2 is Back; next_ 3 is Resume only if 3 completed in place. A pass field
  // at 1 left backwards keeps next_ at 1, so it is then entered Forward and goes on to 2.
  Arrival arrival = completed_ > 0 && next_ < completed_ ? Arrival::Back
                    : next_ == completed_ && last_move_ == Move::Stay ? Arrival::Resume
                                                                     : Arrival::Forward;
  Move at_once = f.begin(arrival);
  if (at_once != Move::None) {
    complete(f, at_once, at_once == Move::Back ? con_.last_key() : 0, false);
    return completed_;
  }
  editing_ = &f;
  // Clears the edited field and the cursor on return and also when an exception passes through.
  struct Done {
    Layout& l;
    ~Done() {
      l.editing_ = nullptr;
      l.con_.field_cursor_.reset();
    }
  } done{*this};
  for (;;) {
    int key = con_.edit_key(*this);
    // Taken before finish(), which in an entry field rewrites the text in the variable's format.
    bool changed = f.changed();
    // Checked before F1 and the field's own keys, so a completion key reaches neither.
    if (is_completion_key(key)) {
      f.finish(Move::Stay, key);
      complete(f, Move::Stay, key, changed);
      return completed_;
    }
    if (key == keys::kF1) {
      con_.help(f.help_key().empty() ? help_ : f.help_key());
      continue;
    }
    Move move = f.key(key);
    // The field may have replaced key by now; a refused finish() keeps the loop going in the same
    // field.
    if (move != Move::None && f.finish(move, key)) {
      complete(f, move, key, changed);
      return completed_;
    }
  }
}

}  // namespace talvex::console
