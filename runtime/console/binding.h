// Bindings: how a field reaches its program variable. A binding holds a reference to the variable
// (never a copy), turns its value into the text a field shows and takes typed text back into it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/text/fixed_text.h"
#include "runtime/text/picture.h"

namespace talvex::console {

// A reference to an integer variable of one of the record field types (LONG, SHORT, BYTE).
class IntRef {
 public:
  IntRef(int32_t& v) : p32_(&v) {}  // NOLINT: implicit on purpose, so fields take any of the three
  IntRef(int16_t& v) : p16_(&v) {}  // NOLINT
  IntRef(uint8_t& v) : p8_(&v) {}   // NOLINT
  int64_t get() const;
  // False, leaving the variable, when value does not fit its type.
  bool set(int64_t value) const;

 private:
  int32_t* p32_ = nullptr;
  int16_t* p16_ = nullptr;
  uint8_t* p8_ = nullptr;
};

// A reference to a text variable: a Text<N> of a record buffer, which keeps its N characters
// whatever it is given, or a std::string of the program's own, which takes the length it is
// given.
class TextRef {
 public:
  TextRef(std::string& v) : s_(&v) {}      // NOLINT: implicit on purpose, as IntRef
  TextRef(text::FixedText& v) : t_(&v) {}  // NOLINT
  std::string_view get() const { return t_ ? std::string_view(*t_) : std::string_view(*s_); }
  // The characters it holds.
  size_t length() const;
  // text fitted to n characters; a Text<N> fits it to its own N.
  void set(std::string_view text, size_t n) const;

 private:
  std::string* s_ = nullptr;
  text::FixedText* t_ = nullptr;
};

// The picture of a number (digits, decimals, sign, leading zeros), shared with printouts.
using NumberPicture = text::NumberPicture;

// The binding of an entry field: its picture and its variable.
class Binding {
 public:
  virtual ~Binding() = default;
  // Characters the field holds (an entry field may show fewer and scroll).
  virtual int length() const = 0;
  // The variable as the field shows it, exactly length() characters.
  virtual std::string format() const = 0;
  // Takes text (length() characters) into the variable; false, leaving it, when invalid.
  virtual bool store(std::string_view text) const = 0;
  // Whether ch may stand at position pos (0-based) of the text.
  virtual bool accepts(int pos, char32_t ch) const = 0;
  // Whether position pos holds a fixed character of the picture (the "/" of a date), which the
  // cursor steps over and typing never changes.
  virtual bool fixed(int /*pos*/) const { return false; }
  // The character a typed one becomes in the field: itself, or its capital in a field of
  // capitals (a callsign).
  virtual char32_t typed_as(char32_t ch) const { return ch; }
  // What the field takes, said when a text is refused (the layout's refusal handler shows it);
  // empty: the beep says it all.
  virtual std::string expected() const { return {}; }
};

// A STRING(n) variable: a text of exactly n characters, blank-padded; or the first n
// characters of a longer STRING, which keeps its length when the field stores. It takes every
// character that takes one cell.
std::unique_ptr<Binding> bind_string(TextRef var, int n);
// The same, every letter typed standing as its capital (a callsign: "la1abc" is typed as
// "LA1ABC"); what the variable held before is shown as it is.
std::unique_ptr<Binding> bind_capitals(TextRef var, int n);
std::unique_ptr<Binding> bind_number(IntRef var, NumberPicture picture);
// A frequency in MHz with three decimals over its thousandths (27.555 is 27555), typed as the
// picture shows it, with a decimal comma (27,555) or in kHz without a separator (27555, any
// whole number of 100 or more: no frequency the logbook holds is that many MHz). expected
// is said when a text is none of these or does not fit the picture.
std::unique_ptr<Binding> bind_frequency(IntRef var, NumberPicture picture, std::string expected);
// yyyy/mm/dd over a day number; hh:mm over a time value. Blank text stores 0.
std::unique_ptr<Binding> bind_date(int32_t& var);
std::unique_ptr<Binding> bind_time(int32_t& var);
// A calculated text for display-only fields: called each time the field is shown.
std::unique_ptr<Binding> bind_text(std::function<std::string()> source, int width);

}  // namespace talvex::console
