// The data fields of a form: how each kind is added to the layout, and the checks a field runs
// when it completes.
#include <algorithm>

#include "engines/form.h"
#include "runtime/text/strings.h"

namespace talvex::engines {

// Turns a field's description into closures: one adds the field to a layout when FormRun::build
// calls it, the others read its variable. Chained checks copy those readers, and
// FormRun::complete_data runs them in chaining order until one returns false. Files and the
// variables of date and time fields are held by reference, so they must outlive the form.
FormField FormField::of_string(console::TextRef var, Make make) {
  FormField f;
  f.make_ = std::move(make);
  // Trailing blanks go, so one_of() finds "AB" in a padded "AB   ".
  f.text_ = [var] { return std::string(text::clip(var.get())); };
  f.blank_ = [var] { return text::trim(var.get()).empty(); };
  return f;
}

FormField FormField::of_number(console::IntRef var, Make make) {
  FormField f;
  f.make_ = std::move(make);
  // Set for number fields only, so range() belongs on those: on a text field its copy would be
  // empty, and calling it throws std::bad_function_call.
  f.number_ = [var] { return var.get(); };
  f.text_ = [var] { return std::to_string(var.get()); };
  f.blank_ = [var] { return var.get() == 0; };
  return f;
}

FormField string_field(int row, int col, console::TextRef var, int n, int width) {
  return FormField::of_string(var, [row, col, var, n, width](console::Layout& l) -> console::Field& {
    return l.entry(row, col, var, n, width);
  });
}

FormField capitals_field(int row, int col, console::TextRef var, int n) {
  return FormField::of_string(var, [row, col, var, n](console::Layout& l) -> console::Field& {
    return l.entry(row, col, console::bind_capitals(var, n));
  });
}

FormField number_field(int row, int col, console::IntRef var, console::NumberPicture picture) {
  return FormField::of_number(var, [row, col, var, picture](console::Layout& l) -> console::Field& {
    return l.number(row, col, var, picture);
  });
}

FormField frequency_field(int row, int col, console::IntRef var, console::NumberPicture picture) {
  return FormField::of_number(var, [row, col, var, picture](console::Layout& l) -> console::Field& {
    return l.entry(row, col, console::bind_frequency(var, picture, kFrequencyExpected));
  });
}

FormField date_field(int row, int col, int32_t& var) {
  return FormField::of_number(var, [row, col, &var](console::Layout& l) -> console::Field& { return l.date(row, col, var); });
}

FormField time_field(int row, int col, int32_t& var) {
  return FormField::of_number(var, [row, col, &var](console::Layout& l) -> console::Field& { return l.time(row, col, var); });
}

FormField choice_field(int row, int col, console::TextRef var, std::vector<std::string> items,
                       std::vector<int> item_cols) {
  // The lists are moved in once but only read when the field is made, so one description can be
  // built repeatedly.
  return FormField::of_string(var, [row, col, var, items = std::move(items),
                           item_cols = std::move(item_cols)](console::Layout& l) -> console::Field& {
    return l.choice(row, col, var, items, item_cols);
  });
}

FormField& FormField::number(int n) {
  stated_ = n;
  return *this;
}

FormField& FormField::label(int row, int col, std::string text) {
  label_ = Label{row, col, std::move(text)};
  return *this;
}

FormField& FormField::help(std::string key) {
  help_ = std::move(key);
  return *this;
}

FormField& FormField::check(Check c) {
  // Checks add up, whereas a second then() replaces the first.
  checks_.push_back(std::move(c));
  return *this;
}

FormField& FormField::then(FormCode code) {
  then_ = std::move(code);
  return *this;
}

FormField& FormField::required() {
  return check([blank = blank_](FormRun& run) {
    if (!blank()) return true;
    run.refuse();
    return false;
  });
}

FormField& FormField::unique(files::RecordFile& file, const files::Key& key, std::function<bool()> unless) {
  return check([&file, key, unless = std::move(unless)](FormRun& run) {
    // unless is asked first; when it holds, the file is not examined at all.
    if ((unless && unless()) || !file.duplicate(key)) return true;
    run.message("CREATES DUPLICATE ENTRY!");
    run.p.con.tone();
    // Not refuse(), which would go back to the field just completed.
    run.next(2);
    return false;
  });
}

FormField& FormField::range(int64_t lo, int64_t hi, std::string why) {
  return check([number = number_, lo, hi, why = std::move(why)](FormRun& run) {
    int64_t v = number();
    // Both bounds pass: with 1..12, 1 and 12 are taken, 0 and 13 refused.
    if (v >= lo && v <= hi) return true;
    if (!why.empty()) run.message(why);
    run.refuse();
    return false;
  });
}

FormField& FormField::one_of(std::vector<std::string> values) {
  return check([value = text_, values = std::move(values)](FormRun& run) {
    if (std::find(values.begin(), values.end(), value()) != values.end()) return true;
    run.refuse();
    return false;
  });
}

FormField& FormField::lookup(std::function<bool()> found, const files::RecordFile& looked_in, Procedure table,
                             std::function<void()> take) {
  return check([found = std::move(found), &looked_in, table = std::move(table), take = std::move(take)](FormRun& run) {
    // found() must itself read looked_in, because run.lookup() tells a missing record from a
    // failed read by that file's error code.
    if (found()) return true;
    int field = run.field();
    if (!run.lookup(table, looked_in)) {
      run.next(field);
      return false;
    }
    // found() is not asked again. Checks chained earlier have judged the typed value; later ones
    // and then() see what take() put in.
    take();
    run.show(field);
    return true;
  });
}

}  // namespace talvex::engines
