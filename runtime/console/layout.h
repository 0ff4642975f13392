// A layout: the numbered fields of one screen and the edit loop over them.
//
// Fields are numbered in the order they are added, which is screen order; display-only fields
// take no number. edit() lets the operator work until one field completes or a completion key is
// pressed, then returns the number of the field concerned; the program acts on last_key(),
// field() and changed() and calls edit() again, after next_field() or whole_pass() if it wants
// editing to resume elsewhere. The rules every field follows are in docs/editing.md.
#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/binding.h"
#include "runtime/console/console.h"
#include "runtime/console/fields.h"
#include "runtime/console/window.h"

namespace talvex::console {

class Layout {
 public:
  // Field positions are relative to the window's top-left corner (row 1, column 1); the help key
  // of the screen is its procedure name.
  Layout(const Window& window, std::string_view help_key);
  Layout(Console& con, int row, int col, std::string_view help_key);
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  Console& console() const { return con_; }
  int row() const { return row_; }
  int col() const { return col_; }
  const std::string& help_key() const { return help_; }
  // Default colours of the fields (the window's colour unless set).
  void field_colours(uint8_t normal, uint8_t active);

  // --- Fields, numbered in the order added.
  PassField& pass(int row = 1, int col = 1);
  // STRING(n) of n characters, shown in width columns (0 = n), scrolling sideways.
  EntryField& entry(int row, int col, TextRef var, int n, int width = 0);
  EntryField& number(int row, int col, IntRef var, NumberPicture picture);
  EntryField& date(int row, int col, int32_t& var);
  EntryField& time(int row, int col, int32_t& var);
  // Any binding (a picture of the program's own).
  EntryField& entry(int row, int col, std::unique_ptr<Binding> binding, int width = 0);
  // One of items, shown at item_cols on the field's row (none: only the field's cell).
  ChoiceField& choice(int row, int col, TextRef var, std::vector<std::string> items,
                      std::vector<int> item_cols = {});
  MenuField& menu(TextRef var, std::vector<MenuItem> items, int width);
  PointField& point(int row, int col, int rows, int width, IntRef bar);
  TextField& text(int row, int col, int rows, int width, int lines, TextRef var);

  // --- Display-only fields: shown by show_all() and show_displays(), never edited, no number.
  EntryField& display(int row, int col, std::unique_ptr<Binding> binding, int width = 0);
  EntryField& display(int row, int col, TextRef var, int width);
  EntryField& display(int row, int col, std::function<std::string()> source, int width);

  Field& field(int number) const;
  int count() const { return static_cast<int>(fields_.size()); }

  // --- Show (variables into fields) and read (fields into variables).
  void show(int first, int last);
  void show(int number) { show(number, number); }
  void show_all();  // every numbered field and every display
  void show_displays();
  void read(int first, int last);
  void read(int number) { read(number, number); }
  void read_all();

  // --- The edit loop.
  // Waits until a field completes or a completion key is pressed; returns field().
  int edit();
  // The field completed last (0 before the first edit) and whether the operator changed it: its
  // contents differ from what show() last put there.
  int field() const { return completed_; }
  bool changed() const { return changed_; }
  // Whether field number's contents differ from what show() last put there: typed into while it
  // waits, before it completes.
  bool typed_into(int number) const { return field(number).changed(); }
  int last_key() const { return con_.last_key(); }
  // Where the next edit starts: a field number (clamped to the fields there are).
  void next_field(int number);
  int next() const { return next_; }
  // From the next field on, every field completes at once with key 0 as with Enter, one per
  // edit(); the pass ends at the last field or when the program sends editing back (next_field
  // to the field just completed or an earlier one).
  void whole_pass();
  bool in_pass() const { return pass_; }

  // Called with what a field takes (Binding::expected) when it refuses the text typed, after the
  // beep: a form shows it on its message line.
  void on_refused(std::function<void(std::string_view)> handler) { on_refused_ = std::move(handler); }
  void refused(std::string_view expected) {
    if (on_refused_ && !expected.empty()) on_refused_(expected);
  }

  // Completion keys end the edit at once; the field completes as with Enter and stays current.
  void clear_completion_keys() { completion_keys_.clear(); }
  void add_completion_key(int key) { completion_keys_.insert(key); }
  void remove_completion_key(int key) { completion_keys_.erase(key); }
  bool is_completion_key(int key) const { return completion_keys_.count(key) > 0; }

 private:
  friend class Field;
  friend class Console;
  template <class F, class... A>
  F& add(bool numbered, A&&... args);
  Field& current() const { return field(next_); }
  void complete(Field& f, Move move, int key, bool changed);
  // Shows the cursor where the field being edited wants it (again after an idle procedure).
  void place_cursor();

  Console& con_;
  int row_, col_;
  std::string help_;
  std::optional<uint8_t> normal_, active_;
  std::vector<std::unique_ptr<Field>> fields_;    // numbered, fields_[n - 1] is field n
  std::vector<std::unique_ptr<Field>> displays_;
  std::set<int> completion_keys_;
  std::function<void(std::string_view)> on_refused_;
  int completed_ = 0;
  int next_ = 1;
  bool changed_ = false;
  Move last_move_ = Move::None;
  bool pass_ = false;
  bool pass_started_ = false;  // the pass has completed its first field
  Field* editing_ = nullptr;   // the field waiting for keys
};

}  // namespace talvex::console
