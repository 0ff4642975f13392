// The input read in pieces, and the choice between the two forms.
#include "exchange/format.h"

#include <algorithm>
#include <cstring>

namespace talvex::exchange {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The blanks before the first markup that the choice looks through: data that begins with more
// is taken as ADI (which passes over them as it reads), so that blanks without end are not held.
constexpr size_t kMostLeadingBlanks = 1 << 20;

bool starts_with_name(std::string_view s, std::string_view capitals) {
  return s.size() >= capitals.size() && is_name(s.substr(0, capitals.size()), capitals);
}

// The length is tested first because size() - 4 would wrap round for a shorter name. "-" is such a
// name, so standard output gets ADI.
bool ends_with_adx(std::string_view name) { return name.size() >= 4 && is_name(name.substr(name.size() - 4), ".ADX"); }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An XML declaration, or the ADX element itself, after a byte-order mark and blanks; read as far
// as needed, nothing passed over.
bool starts_xml(InputWindow& in) {
  in.want(kBom.size());
  size_t i = in.data().starts_with(kBom) ? kBom.size() : 0;
  for (;; ++i) {
    if (i == in.data().size() && (i > kMostLeadingBlanks || !in.more())) return false;
    if (!blank(in.data()[i])) break;
  }
  in.want(i + 5);
  std::string_view data = in.data().substr(i);
  if (starts_with_name(data, "<?XML")) return true;
  return starts_with_name(data, "<ADX") && (data.size() == 4 || data[4] == '>' || data[4] == ' ' || data[4] == '\n');
}

ParseResult whole(ParseResult (*parse)(InputWindow&, const RecordSink&), std::string_view data,
                  const RecordSink& sink) {
  TextInput text(data);
  InputWindow in(text);
  return parse(in, sink);
}

}  // namespace

size_t TextInput::read(char* to, size_t size) {
  size_t n = std::min({size, piece_, data_.size()});
  if (n > 0) std::memcpy(to, data_.data(), n);
  data_.remove_prefix(n);
  return n;
}

bool InputWindow::more() {
  if (ended_) return false;
  if (at_ > 0) {  // what was passed over makes room
    std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
    end_ -= at_;
    at_ = 0;
  }
  if (buffer_.size() < end_ + kPiece) buffer_.resize(end_ + kPiece);
  size_t n = in_.read(buffer_.data() + end_, kPiece);
  read_ += n;
  if (n == 0) error_ = in_.error();
  else if (read_ > kLongestFile)
    error_ = "the data goes on beyond " + std::to_string(kLongestFile >> 30) + " GiB, more than any log holds";
  ended_ = n == 0 || !error_.empty();
  if (!ended_) end_ += n;
  return !ended_;
}

bool InputWindow::read_until(size_t n) {
  while (data().size() < n)
    if (!more()) return false;
  return true;
}

bool InputWindow::pass(uint64_t n) {
  while (n > data().size()) {
    n -= data().size();
    skip(data().size());
    if (!more()) return false;
  }
  skip(static_cast<size_t>(n));
  return true;
}

void InputWindow::skip_bom() {
  want(kBom.size());
  if (data().starts_with(kBom)) skip(kBom.size());
}

Format format_of_name(std::string_view file_name) { return ends_with_adx(file_name) ? Format::ADX : Format::ADI; }

std::unique_ptr<Writer> make_writer(Format format) {
  return format == Format::ADX ? make_adx_writer() : make_adi_writer();
}

ParseResult parse_adif(InputWindow& in, const RecordSink& sink) {
  return starts_xml(in) ? parse_adx(in, sink) : parse_adi(in, sink);
}

ParseResult parse_adi(std::string_view data, const RecordSink& sink) { return whole(parse_adi, data, sink); }
ParseResult parse_adx(std::string_view data, const RecordSink& sink) { return whole(parse_adx, data, sink); }
ParseResult parse_adif(std::string_view data, const RecordSink& sink) { return whole(parse_adif, data, sink); }

}  // namespace talvex::exchange
