// Sections of a report: picture lines turned into a UTF-8 image once, when the
// description is built, with each field's place found from its run of mark letters; printing
// only copies the image and writes the values over their places.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engines/report.h"
#include "runtime/text/strings.h"

namespace talvex::engines {

namespace {

struct Token {
  std::string_view name;
  char byte;
};
constexpr Token kTokens[] = {
    {"{SI}", kSI}, {"{DC2}", kDC2}, {"{SO}", kSO}, {"{DC4}", kDC4}, {"{FF}", kFF}};

// A picture line in UTF-8 with its control tokens as the control bytes.
std::string bytes_of(std::string_view utf8) {
  std::string out;
  size_t text_from = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    for (const Token& t : kTokens) {
      if (utf8.substr(i, t.name.size()) != t.name) continue;
      out += std::string(utf8.substr(text_from, i - text_from)) + t.byte;
      i += t.name.size() - 1;
      text_from = i + 1;
      break;
    }
  }
  return out + std::string(utf8.substr(text_from));
}

// Where the one run of exactly width marks stands in image; throws when there is none or more.
size_t place_of(const std::string& image, char mark, int width) {
  size_t found = std::string::npos;
  int runs = 0;
  for (size_t i = 0; i < image.size();) {
    size_t end = i;
    while (end < image.size() && image[end] == mark) ++end;
    if (end - i == static_cast<size_t>(width)) {
      found = i;
      ++runs;
    }
    i = end > i ? end : i + 1;
  }
  if (runs != 1)
    throw std::logic_error(std::string("report field '") + mark + "' of width " +
                           std::to_string(width) + (runs ? " stands twice" : " is not in the picture"));
  return found;
}

// A date or time picture with blanks for its digits: how an unset value prints.
std::string separators_only(std::string_view mask) {
  std::string out(mask);
  for (char& c : out)
    if (c == '9') c = ' ';
  return out;
}

}  // namespace

ReportField put_text(char mark, int width, const std::string& var) {
  return {mark, width, [&var] { return var; }};
}

ReportField put_date(char mark, const int32_t& var, text::DatePicture picture) {
  std::string_view m = text::mask(picture);
  return {mark, static_cast<int>(m.size()), [&var, picture, m] {
            return var == 0 ? separators_only(m) : text::format_date(var, picture);
          }};
}

ReportField put_time(char mark, const int32_t& var, text::TimePicture picture) {
  std::string_view m = text::mask(picture);
  return {mark, static_cast<int>(m.size()), [&var, picture, m] {
            return var == 0 ? separators_only(m) : text::format_time(var, picture);
          }};
}

ReportField put_number(char mark, console::IntRef var, text::NumberPicture picture) {
  return {mark, picture.width(), [var, picture] { return text::format_number(var.get(), picture); }};
}

ReportField put(char mark, int width, std::function<std::string()> value) {
  return {mark, width, std::move(value)};
}

Section::Section(std::vector<std::string_view> picture, std::vector<ReportField> fields,
                 std::string_view after) {
  for (std::string_view line : picture) {
    image_ += line.empty() ? "\n" : "\r" + bytes_of(line) + "\n";
  }
  if (picture.empty()) image_ = "\r";
  image_ += bytes_of(after);
  lines_ = static_cast<int>(std::count(image_.begin(), image_.end(), '\n'));
  for (ReportField& f : fields) {
    size_t at = place_of(image_, f.mark, f.width);
    fields_.push_back({at, std::move(f)});
  }
  // In image order, so that format() can build the text from the front: a value may take more
  // bytes than its marks.
  std::sort(fields_.begin(), fields_.end(), [](const Placed& a, const Placed& b) { return a.at < b.at; });
}

std::string Section::format() const {
  std::string out;
  size_t from = 0;
  for (const Placed& p : fields_) {
    out.append(image_, from, p.at - from);
    out += text::fit(p.field.value(), static_cast<size_t>(p.field.width));
    from = p.at + static_cast<size_t>(p.field.width);
  }
  return out.append(image_, from);
}

}  // namespace talvex::engines
