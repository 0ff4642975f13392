// The bindings of entry fields: strings, numbers, dates, times and calculated texts.
#include "runtime/console/binding.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::console {

// Moves values between program variables and the text of entry fields. The bind functions at the
// end each hand the caller a Binding that refers to its variable, which must outlive it, or that
// calls a text source. format() renders the value, accepts() and fixed() answer for a single
// position, and store() parses a whole text and reports whether it was taken. Numbers and
// frequencies are written through IntRef, whose range check comes last, so a refused text leaves
// the variable as it was.
int64_t IntRef::get() const {
  if (p32_) return *p32_;
  if (p16_) return *p16_;
  return *p8_;
}

// The assignment stands behind &&, so it runs only when the range test passes, and the comma
// operator makes the result true even when 0 is stored. For a uint8_t variable, 300 fails against
// 255 and nothing is written.
bool IntRef::set(int64_t value) const {
  auto in = [value](auto* p) {
    using T = std::remove_pointer_t<decltype(p)>;
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
  };
  if (p32_) return in(p32_) && (*p32_ = static_cast<int32_t>(value), true);
  if (p16_) return in(p16_) && (*p16_ = static_cast<int16_t>(value), true);
  return in(p8_) && (*p8_ = static_cast<uint8_t>(value), true);
}

size_t TextRef::length() const { return t_ ? t_->characters() : text::utf8_length(*s_); }

void TextRef::set(std::string_view text, size_t n) const {
  if (t_) t_->assign(text);
  else *s_ = text::fit(text, n);
}

namespace {

bool is_digit(char32_t ch) { return ch >= '0' && ch <= '9'; }

class StringBinding final : public Binding {
 public:
  StringBinding(TextRef var, int n, bool capitals = false) : var_(var), n_(n), capitals_(capitals) {}
  int length() const override { return n_; }
  std::string format() const override { return text::fit(var_.get(), static_cast<size_t>(n_)); }
  // A variable longer than the field keeps its length: the typed text, then blanks.
  bool store(std::string_view t) const override {
    // For a field of 8 over a std::string of 20 characters the maximum is 20, while an empty
    // string grows to 8.
    var_.set(t, std::max(var_.length(), static_cast<size_t>(n_)));
    return true;
  }
  bool accepts(int, char32_t ch) const override { return text::is_one_cell(ch); }
  char32_t typed_as(char32_t ch) const override { return capitals_ ? text::to_upper(ch) : ch; }

 private:
  TextRef var_;
  int n_;
  bool capitals_;
};

class NumberBinding final : public Binding {
 public:
  NumberBinding(IntRef var, NumberPicture p) : var_(var), p_(p) {}
  int length() const override { return p_.width(); }
  std::string format() const override;
  bool store(std::string_view t) const override;
  // Judges the character alone, whatever its position, so "1-2" can be typed in a signed field;
  // the text as a whole is judged in store().
  bool accepts(int, char32_t ch) const override {
    return is_digit(ch) || ch == ' ' || (p_.sign && (ch == '-' || ch == '+')) ||
           (p_.decimals > 0 && ch == '.');
  }

 private:
  IntRef var_;
  NumberPicture p_;
};

std::string NumberBinding::format() const { return text::format_number(var_.get(), p_); }

class FrequencyBinding final : public Binding {
 public:
  FrequencyBinding(IntRef var, NumberPicture p, std::string expected)
      : var_(var), p_(p), expected_(std::move(expected)) {}
  int length() const override { return p_.width(); }
  std::string format() const override { return text::format_number(var_.get(), p_); }
  bool store(std::string_view t) const override;
  bool accepts(int, char32_t ch) const override { return is_digit(ch) || ch == ' ' || ch == '.' || ch == ','; }
  std::string expected() const override { return expected_; }

 private:
  IntRef var_;
  NumberPicture p_;
  std::string expected_;
};

bool FrequencyBinding::store(std::string_view t) const {
  std::string s(text::trim(t));
  // Must come before the search for '.' below, so that "27,555" counts as having a separator and
  // is read in MHz.
  std::replace(s.begin(), s.end(), ',', '.');
  // A whole number of 100 or more is kHz: with three decimals, its thousandths of a MHz.
  NumberPicture whole = p_;
  whole.decimals = 0;
  // A kHz value is typed without a separator, so the decimal places count as digits too: 2 digits
  // and 3 decimals give 5, enough for 27555.
  whole.digits = p_.digits + p_.decimals;
  std::optional<int64_t> value;
  if (p_.decimals == 3 && s.find('.') == std::string::npos) value = text::parse_number(s, whole);
  // Reached with no value when the kHz reading was skipped or failed. A reading below 100 is also
  // replaced: "27" becomes 27 MHz, stored as 27000, while "100" keeps the first reading and is
  // stored as 100, which is 0.100 MHz.
  if (!value || *value < 100) value = text::parse_number(s, p_);
  // Formatting serves as a trial here: a '*' in the result means that the value does not fit the
  // picture, so the text is refused before the variable is touched.
  if (!value || text::format_number(*value, p_).find('*') != std::string::npos) return false;
  return var_.set(*value);
}

bool NumberBinding::store(std::string_view t) const {
  std::optional<int64_t> value = text::parse_number(t, p_);
  return value && var_.set(*value);
}

// A picture of digits and fixed separators: "9999/99/99" or "99:99". Its blank form keeps the
// separators, so an empty date field shows "    /  /  ".
class TemplateBinding final : public Binding {
 public:
  using Format = std::string (*)(int32_t);
  using Parse = std::optional<int32_t> (*)(std::string_view);
  TemplateBinding(int32_t& var, std::string_view mask, Format f, Parse p)
      : var_(var), mask_(mask), format_(f), parse_(p) {}
  int length() const override { return static_cast<int>(mask_.size()); }
  std::string format() const override {
    // Zero stands for an empty field, so it never reaches format_; the mask "99:99" gives "  :  "
    // instead.
    if (var_ != 0) return format_(var_);
    std::string blank(mask_);
    for (char& c : blank) c = c == '9' ? ' ' : c;
    return blank;
  }
  bool store(std::string_view t) const override {
    // Tested before parse_ is called, so that clearing the field counts as valid input and stores
    // 0.
    if (t.find_first_not_of(" /:") == std::string_view::npos) {  // nothing typed between the separators
      var_ = 0;
      return true;
    }
    std::optional<int32_t> v = parse_(t);
    if (!v) return false;
    var_ = *v;
    return true;
  }
  bool accepts(int pos, char32_t ch) const override {
    return !fixed(pos) && (is_digit(ch) || ch == ' ');
  }
  // The mask is indexed without a check, so pos must lie within 0 to length() - 1. In "9999/99/99"
  // positions 4 and 7 are fixed.
  bool fixed(int pos) const override { return mask_[static_cast<size_t>(pos)] != '9'; }

 private:
  int32_t& var_;
  std::string_view mask_;
  Format format_;
  Parse parse_;
};

class TextBinding final : public Binding {
 public:
  TextBinding(std::function<std::string()> source, int width) : source_(std::move(source)), width_(width) {}
  int length() const override { return width_; }
  std::string format() const override { return text::fit(source_(), static_cast<size_t>(width_)); }
  // Reports success without taking anything, since a calculated text has no variable to write to.
  bool store(std::string_view) const override { return true; }
  bool accepts(int, char32_t) const override { return false; }

 private:
  std::function<std::string()> source_;
  int width_;
};

}  // namespace

std::unique_ptr<Binding> bind_string(TextRef var, int n) { return std::make_unique<StringBinding>(var, n); }
std::unique_ptr<Binding> bind_frequency(IntRef var, NumberPicture picture, std::string expected) {
  return std::make_unique<FrequencyBinding>(var, picture, std::move(expected));
}
std::unique_ptr<Binding> bind_capitals(TextRef var, int n) {
  return std::make_unique<StringBinding>(var, n, true);
}
std::unique_ptr<Binding> bind_number(IntRef var, NumberPicture picture) {
  return std::make_unique<NumberBinding>(var, picture);
}
std::unique_ptr<Binding> bind_date(int32_t& var) {
  // The lambda captures nothing, which lets it convert to the plain function pointer that Format
  // is.
  return std::make_unique<TemplateBinding>(
      var, text::mask(text::DatePicture::YYYY_MM_DD), [](int32_t n) { return text::format_date(n); },
      text::parse_date);
}
std::unique_ptr<Binding> bind_time(int32_t& var) {
  return std::make_unique<TemplateBinding>(
      var, text::mask(text::TimePicture::HH_MM), [](int32_t t) { return text::format_time(t); },
      text::parse_time);
}
std::unique_ptr<Binding> bind_text(std::function<std::string()> source, int width) {
  // The source is kept and called at each format(), so it must hold a callable, and whatever it
  // captures by reference must outlive the binding.
  return std::make_unique<TextBinding>(std::move(source), width);
}

}  // namespace talvex::console
