// The update-form engine: every form that edits one record (or a few variables) runs here.
//
// A form is a description (Form) and run_form(). The caller puts its request into ACTION (1 add,
// 2 change, 3 delete) and the record into the file's buffer; the form returns with ACTION 0 when
// it wrote, unchanged when the operator abandoned it (Ctrl-Esc, or Esc back to the first field).
//
// Field numbers: 1 is the first field (pass-through), the description's data fields are 2 .. n-2
// in the order listed, n-1 is the last field (pass-through; it writes by ACTION) and n the
// delete-confirmation field. Completion code and checks refer to fields by these numbers.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engines/screen.h"
#include "runtime/console/binding.h"
#include "runtime/console/layout.h"
#include "runtime/files/record_file.h"

namespace talvex::engines {

class FormRun;
// Completion code and hooks of a form; they act through the running form.
using FormCode = std::function<void(FormRun&)>;
// A check: true lets the value pass; false refuses it, having put the cursor where it belongs.
using Check = std::function<bool(FormRun&)>;

// One data field: its picture over a variable, its label, help key and checks. Build it with
// string_field() and the others below, then chain what it needs:
//   string_field(8, 20, p.COU.COUNTRY, 25).label(8, 5, "Country......:").help("COUCOUNT").required()
class FormField {
 public:
  // The field's number in the form (2 for the first data field): building the form fails loudly
  // when the field stands at another, so completion code that names fields by number cannot
  // silently point at the wrong one.
  FormField& number(int n);
  FormField& label(int row, int col, std::string text);
  FormField& help(std::string key);
  // Refused with a beep, the cursor staying in the field, when the value is blank (0 for numbers).
  FormField& required();
  // Refused with "CREATES DUPLICATE ENTRY!" and the cursor on field 2 when storing the buffer
  // would repeat an entry of a unique key (the record being changed does not count). unless:
  // when it says so, the value is let through unchecked (the write settles it).
  FormField& unique(files::RecordFile& file, const files::Key& key, std::function<bool()> unless = {});
  // Numbers: refused with a beep outside lo..hi (inclusive), and why on the message line when
  // it is given.
  FormField& range(int64_t lo, int64_t hi, std::string why = {});
  // Refused with a beep when the value (trailing blanks removed) is none of these.
  FormField& one_of(std::vector<std::string> values);
  // When found() (a read of looked_in) is false, table is called as a lookup (ACTION 4, the
  // form's own ACTION kept aside); a record chosen there is taken over by take() and the field
  // shown again, otherwise the cursor goes back to the field.
  FormField& lookup(std::function<bool()> found, const files::RecordFile& looked_in, Procedure table,
                    std::function<void()> take);
  // Any check of the form's own, run after the ones above.
  FormField& check(Check c);
  // Completion code run once every check has let the value pass.
  FormField& then(FormCode code);

  struct Label {
    int row, col;
    std::string text;
  };

 private:
  friend class FormRun;
  friend FormField string_field(int, int, console::TextRef, int, int);
  friend FormField capitals_field(int, int, console::TextRef, int);
  friend FormField frequency_field(int, int, console::IntRef, console::NumberPicture);
  friend FormField number_field(int, int, console::IntRef, console::NumberPicture);
  friend FormField date_field(int, int, int32_t&);
  friend FormField time_field(int, int, int32_t&);
  friend FormField choice_field(int, int, console::TextRef, std::vector<std::string>, std::vector<int>);
  using Make = std::function<console::Field&(console::Layout&)>;
  FormField() = default;
  static FormField of_string(console::TextRef var, Make make);
  static FormField of_number(console::IntRef var, Make make);

  // Adds the field to the layout (window coordinates).
  Make make_;
  std::function<bool()> blank_;            // the variable is blank / 0
  std::function<int64_t()> number_;        // numbers only
  std::function<std::string()> text_;      // the variable as text, trailing blanks removed
  std::optional<Label> label_;
  std::string help_;
  int stated_ = 0;  // the field number stated by number(); 0: none
  std::vector<Check> checks_;
  FormCode then_;
};

// A STRING(n) shown in width columns (0 = n), scrolling sideways.
FormField string_field(int row, int col, console::TextRef var, int n, int width = 0);
// A string field whose letters are typed as capitals: callsigns.
FormField capitals_field(int row, int col, console::TextRef var, int n);
// A frequency in MHz that also takes a decimal comma and kHz (console::bind_frequency); a text
// it refuses puts kFrequencyExpected on the message line.
inline constexpr const char* kFrequencyExpected = "FREQUENCY AS 27.555 OR 27555!";
FormField frequency_field(int row, int col, console::IntRef var, console::NumberPicture picture);
FormField number_field(int row, int col, console::IntRef var, console::NumberPicture picture);
FormField date_field(int row, int col, int32_t& var);  // yyyy/mm/dd
FormField time_field(int row, int col, int32_t& var);  // hh:mm
// One of items, shown at item_cols on the field's row; the variable holds the chosen text.
FormField choice_field(int row, int col, console::TextRef var, std::vector<std::string> items,
                       std::vector<int> item_cols = {});

// An extra key of a form and what it does; the engine keeps ACTION aside around it and editing
// goes on in the same field.
struct FormKey {
  int key = 0;
  FormCode action{};
};

struct Form {
  Frame frame{};
  // The file written by ACTION; nullptr for a form that writes through on_write only.
  files::RecordFile* file = nullptr;
  // MEM.MESSAGE, centred in 30 columns, at this window row and column; row 0: no message line.
  int message_row = 0, message_col = 0;
  std::vector<FormField> fields{};  // fields 2 .. n-2
  // Where the last and the delete-confirmation fields stand (the cursor while confirming).
  int end_row = 1, end_col = 1;
  std::vector<Display> displays{};
  // Runs on every pass of the loop right before the displays are drawn (and, like them, not
  // while an accept pass runs): reads the records the displays show (the remark of the
  // frequency entered), so that the displays themselves stay free of side effects.
  FormCode refresh{};
  // Runs while a field of this form waits for a key (not while a screen opened over it waits, nor
  // in an accept pass), every twentieth of a second: takes what changed outside the program (the
  // rig's frequency) into the buffers and shows it.
  FormCode follow{};
  // The stop-dialog texts of a failed add, change and delete: "Ved oppretting til COUNTRY"...
  std::array<std::string, 3> write_failure{};
  std::vector<FormKey> keys{};
  // Colours of the fields normally and while edited; none: the window's colour for both.
  std::optional<std::pair<uint8_t, uint8_t>> field_colours{};

  // After the window opens, before every field is shown: presets, a form that reads its own
  // record and chooses ACTION, the first field to edit (run.next).
  FormCode on_open{};
  // Replaces the write of the last field. Returns false when it failed, the error state of the
  // record-file layer then telling why.
  std::function<bool(FormRun&)> on_write{};
  // Runs before the write of the last field; false: nothing is written and editing goes back to
  // the first data field (the operator declined a warning).
  std::function<bool(FormRun&)> before_write{};
};

// Runs the form until it is written or abandoned.
void run_form(Program& p, const Form& form);

// The running form, as completion code, checks and hooks see it.
class FormRun {
 public:
  Program& p;

  console::Layout& layout() { return layout_; }
  int field() const { return layout_.field(); }  // the field just completed
  int key() const { return layout_.last_key(); }  // the key that completed it (0 in a pass)
  bool changed() const { return layout_.changed(); }
  int last_field() const { return layout_.count() - 1; }
  int confirm_field() const { return layout_.count(); }

  // Editing resumes at field; sending it to the field just completed or before stops a pass.
  void next(int field) { layout_.next_field(field); }
  // The default beep, and the field just completed is edited again.
  void refuse();
  void show(int field) { layout_.show(field); }
  void show_all() { layout_.show_all(); }
  void message(std::string_view text);  // MEM.MESSAGE
  // Calls table as a lookup: ACTION 4, the form's ACTION kept aside and restored. True when a
  // record was chosen (it is in the table's record buffer). When the read of looked_in that
  // found nothing failed instead (the shared log's server gone), the stop dialog says so and
  // no table is called: false, and the field is edited again.
  bool lookup(const Procedure& table, const files::RecordFile& looked_in);
  // The write of the last field by ACTION: add, put over the current record, or remove it.
  bool write_by_action();

 private:
  friend void run_form(Program&, const Form&);
  FormRun(Program& p, const Form& form, console::Layout& layout) : p(p), form_(form), layout_(layout) {}
  // The fields in their numbers, the labels, the message line and the displays.
  void build(console::Window& window);
  // The checks and completion code of data field n.
  void complete_data(int n);
  // The last field: the write and its failures. True when the form is done.
  bool complete_last();

  const Form& form_;
  console::Layout& layout_;
};

}  // namespace talvex::engines
