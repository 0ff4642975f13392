// The field kinds of a layout. A field shows its variable (show), takes what it holds back into
// the variable (read) and, while it is the one being edited, acts on keys. The keys each kind
// takes and how it completes are written down in docs/editing.md.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/binding.h"
#include "runtime/text/unicode.h"

namespace talvex::console {

class Console;
class Layout;

// How a key left a field: not at all (keep editing), forward to the next field, back to the
// previous one, or completing in place (the field stays current).
enum class Move { None, Forward, Back, Stay };

// How editing came to a field: moving forward (or first), moving back, or back to the same field
// after it completed in place (a completion key), where it resumes as it was left.
enum class Arrival { Forward, Back, Resume };

class Field {
 public:
  virtual ~Field() = default;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  // The field's number in its layout; 0 for a display-only field.
  int number() const { return number_; }
  // The help key (up to 8 characters) F1 looks up while this field is edited.
  Field& help(std::string_view key);
  const std::string& help_key() const { return help_; }
  // Colours shown normally and while the field is being edited (or, for a list, the bar).
  Field& colours(uint8_t normal, uint8_t active);

  // Variable into the field (and onto the screen); field into the variable.
  virtual void show() = 0;
  virtual void read() = 0;

 protected:
  Field(Layout& layout, int row, int col);
  friend class Layout;

  // Editing, driven by the layout's edit loop.
  // Called when the field becomes current; Forward or Back to complete at once.
  virtual Move begin(Arrival arrival);
  // One key; refused keys beep inside and return None. A field may report the key it completes
  // with as another (a menu's Up with no item above completes as Esc).
  virtual Move key(int& key) = 0;
  // Called when the field completes by move (with key): stores what it holds into the variable.
  // A value the variable cannot take keeps a forward move in the field (false, after a beep);
  // any other move undoes it by showing the variable again.
  virtual bool finish(Move move, int key);
  // Whether the field's contents differ from what show() last put there.
  virtual bool changed() const { return false; }
  // Where the cursor stands while the field waits, if it shows one.
  virtual std::optional<std::pair<int, int>> cursor() const { return std::nullopt; }

  Console& con() const;
  int screen_row(int r) const;  // layout-relative to screen coordinates
  int screen_col(int c) const;
  // The colours set for the field, else for its layout; none keeps the screen's colours.
  std::optional<uint8_t> normal_attr() const;
  std::optional<uint8_t> active_attr() const;
  // The colour of a highlighted item or row: the active colour, or reverse video when there is
  // none or it would not stand out from the normal one.
  uint8_t highlight_attr() const;
  // Writes at layout coordinates.
  void put(int row, int col, std::string_view text, std::optional<uint8_t> attr) const;

  Layout& layout_;
  int row_, col_;  // relative to the layout's origin
  int number_ = 0;
  std::string help_;
  std::optional<uint8_t> normal_, active_;
};

// No width; completes at once: with key 0 when the cursor arrives moving forward, with the key
// that moved it when moving back.
class PassField final : public Field {
 public:
  PassField(Layout& layout, int row, int col) : Field(layout, row, col) {}
  void show() override {}
  void read() override {}

 private:
  Move begin(Arrival arrival) override { return arrival == Arrival::Back ? Move::Back : Move::Forward; }
  Move key(int&) override { return Move::None; }
};

// Text typed over a picture: strings, numbers, dates, times; or a display-only text.
class EntryField final : public Field {
 public:
  // width 0 shows the whole text; a smaller width scrolls the text sideways.
  EntryField(Layout& layout, int row, int col, std::unique_ptr<Binding> binding, int width = 0);
  void show() override;
  void read() override;
  // The text the field holds now (what typing has made of it).
  std::string text() const { return text::to_utf8(text_); }

 private:
  Move begin(Arrival arrival) override;
  Move key(int& key) override;
  bool finish(Move move, int key) override;
  bool changed() const override { return text_ != shown_; }
  std::optional<std::pair<int, int>> cursor() const override;
  bool type(int key);
  bool compose_before(char32_t composed);
  void erase(int pos);
  void step(int delta);
  void draw(bool active);

  std::unique_ptr<Binding> binding_;
  int width_;
  std::u32string text_, shown_;
  int pos_ = 0;      // cursor, 0-based in text_
  int offset_ = 0;   // first character shown
  bool fresh_ = false;  // no key yet: the first character typed replaces the text
  bool templated_ = false;  // the picture has fixed characters (date, time)
};

// One of listed texts, stored as the text itself. The items are shown at their columns on the
// field's row, the chosen one in the active colour; the field's own cell shows the chosen text.
class ChoiceField final : public Field {
 public:
  ChoiceField(Layout& layout, int row, int col, TextRef var, std::vector<std::string> items,
              std::vector<int> item_cols);
  void show() override;
  void read() override;

 private:
  Move key(int& key) override;
  bool changed() const override { return index_ != shown_; }
  void draw();

  TextRef var_;
  std::vector<std::string> items_;
  std::vector<int> item_cols_;
  int width_;
  int index_ = -1, shown_ = -1;  // chosen item, -1 when the variable names none
};

// A menu item: its text and the row and column of its cell (layout coordinates).
struct MenuItem {
  std::string text;
  int row, col;
};

// Items in cells of one width with a highlight; bound to the menu value, the highlighted item's
// text (blank = the first item). Enter chooses the highlighted item (Console::chosen).
class MenuField final : public Field {
 public:
  MenuField(Layout& layout, TextRef var, std::vector<MenuItem> items, int width);
  void show() override;
  void read() override;

 private:
  Move key(int& key) override;
  bool finish(Move move, int key) override;
  int find(int key) const;  // the item a movement key leads to, or -1
  void draw();

  TextRef var_;
  std::vector<MenuItem> items_;
  int width_;
  int index_ = 0;  // highlighted item, 0-based
};

// The rows of a list with a bar; its value is the bar row (1..rows). The program writes the rows'
// text; a row whose text is all blanks is empty, and the bar never rests on an empty row.
class PointField final : public Field {
 public:
  PointField(Layout& layout, int row, int col, int rows, int width, IntRef bar);
  void show() override;
  void read() override;
  int rows() const { return rows_; }

 private:
  Move begin(Arrival arrival) override;
  Move key(int& key) override;
  bool empty(int r) const;
  int next_filled(int from, int step) const;  // first non-empty row from `from`, or 0
  void take_bar();  // the bar row from the variable; row 1 for a value off the list
  void draw();

  int rows_, width_;
  IntRef var_;
  int bar_ = 1;
};

// Several lines over one string (lines x width characters), rows of them visible, scrolling.
class TextField final : public Field {
 public:
  TextField(Layout& layout, int row, int col, int rows, int width, int lines, TextRef var);
  void show() override;
  void read() override;

 private:
  Move begin(Arrival arrival) override;
  Move key(int& key) override;
  bool changed() const override { return text_ != shown_; }
  std::optional<std::pair<int, int>> cursor() const override;
  bool type(int key);
  int line_end(int line_start) const;
  void move_to(int pos);
  void draw();

  int rows_, width_, lines_;
  TextRef var_;
  std::u32string text_, shown_;
  int pos_ = 0;  // 0-based in text_; text_.size() is past the last character
  int top_ = 0;  // first line shown, 0-based
};

}  // namespace talvex::console
