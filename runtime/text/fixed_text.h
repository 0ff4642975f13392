// The STRING(n) members of the record buffers: a text that always holds exactly n characters of
// UTF-8, because every assignment goes through fit (cut to n characters, or padded with blanks).
// The size is stated once, in the type (Text<13>); the record-file layer and the fields take it
// from there, and no code counts it in bytes.
#pragma once
#include <compare>
#include <concepts>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "runtime/text/strings.h"

namespace talvex::text {

// What every Text<N> is, for code that handles texts of any size: the record-file layer, the
// fields of a screen, the key components of a table.
class FixedText {
 public:
  // The characters it holds, always: its N.
  size_t characters() const { return size_; }
  const std::string& str() const { return s_; }
  operator const std::string&() const { return s_; }  // NOLINT: reads as a string
  operator std::string_view() const { return s_; }    // NOLINT
  // s cut to characters() characters, or padded with blanks.
  void assign(std::string_view s) { s_ = fit(s, size_); }
  // The text itself, for the record-file layer, which reads and fills exactly characters()
  // characters into it without fitting them again.
  std::string& storage() { return s_; }

  // As fixed strings compare: the shorter side counts as padded with blanks.
  friend bool operator==(const FixedText& a, const FixedText& b) { return compare_padded(a.s_, b.s_) == 0; }
  friend bool operator==(const FixedText& a, std::string_view b) { return compare_padded(a.s_, b) == 0; }
  friend std::weak_ordering operator<=>(const FixedText& a, const FixedText& b) {
    return compare_padded(a.s_, b.s_) <=> 0;
  }
  friend std::weak_ordering operator<=>(const FixedText& a, std::string_view b) {
    return compare_padded(a.s_, b) <=> 0;
  }
  // Joined as strings: the whole text, its blanks included.
  friend std::string operator+(const FixedText& a, const FixedText& b) { return a.s_ + b.s_; }
  friend std::string operator+(const FixedText& a, std::string_view b) { return std::string(a.s_).append(b); }
  friend std::string operator+(std::string_view a, const FixedText& b) { return std::string(a).append(b.s_); }
  friend std::ostream& operator<<(std::ostream& os, const FixedText& t) { return os << t.s_; }

 protected:
  explicit FixedText(size_t size) : s_(size, ' '), size_(size) {}
  FixedText(size_t size, std::string_view s) : s_(fit(s, size)), size_(size) {}
  // Only as a whole Text<N>, so that a text never takes another's size. No move: a text moved
  // from still holds its characters.
  FixedText(const FixedText&) = default;
  FixedText& operator=(const FixedText&) = default;
  ~FixedText() = default;

 private:
  std::string s_;
  size_t size_;
};

// Anything that reads as a string_view: std::string, a literal, another Text.
template <class S>
concept StringLike = std::convertible_to<const S&, std::string_view>;

// Exactly N characters; blanks when constructed.
template <int N>
class Text : public FixedText {
  static_assert(N > 0);

 public:
  static constexpr int kSize = N;

  Text() : FixedText(N) {}
  template <StringLike S>
  Text(const S& s) : FixedText(N, s) {}  // NOLINT: implicit, so that a literal initialises it
  template <StringLike S>
  Text& operator=(const S& s) {
    assign(s);
    return *this;
  }
};

}  // namespace talvex::text
