// The papers of the printouts (pdf/paper.h) and the system paper size.
#include "runtime/printer/pdf/paper.h"

#include <stdlib.h>

#include <fstream>

#include "runtime/text/strings.h"

namespace talvex::printer {

namespace {

constexpr double kMm = 72.0 / 25.4;
constexpr double kInch = 72.0;
constexpr PaperSize kA4{210 * kMm, 297 * kMm};

struct NamedSize {
  std::string_view name;
  PaperSize size;
};
constexpr NamedSize kSizes[] = {
    {"A3", {297 * kMm, 420 * kMm}},      {"A4", kA4},
    {"A5", {148 * kMm, 210 * kMm}},      {"B5", {176 * kMm, 250 * kMm}},
    {"LETTER", {8.5 * kInch, 11 * kInch}}, {"LEGAL", {8.5 * kInch, 14 * kInch}},
    {"EXECUTIVE", {7.25 * kInch, 10.5 * kInch}},
};

// The envelope, C6 (the envelope a QSL card goes in), takes its address where the post reads
// it: from about half-way across (80 of 162 mm) and in the lower half (60 of 114 mm down), below
// the stamp corner, and 15 mm clear of the right edge. Its layout prints the address ten blanks
// in, below nine empty lines, so the head starts that much above and left of that place.
constexpr double kAddressX = 80 * kMm, kAddressY = 60 * kMm;
constexpr PaperFormat kEnvelope{162 * kMm, 114 * kMm, 0, PaperFormat::Placement::fixed,
                                kAddressX - 10 * kPica, kAddressY - 9 * kLineHeight, 15 * kMm};

// The first word of the first line that is neither blank nor a comment, as libpaper reads its
// configuration file; empty when the file cannot be read.
std::string paper_name_in(const char* file) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::string_view word = text::trim(line);
    if (word.empty() || word[0] == '#') continue;
    return std::string(word.substr(0, word.find_first_of(" \t")));
  }
  return {};
}

std::string system_paper_name() {
  if (const char* name = ::getenv("PAPERSIZE"); name && *name) return name;
  if (const char* conf = ::getenv("PAPERCONF"); conf && *conf) return paper_name_in(conf);
  return paper_name_in("/etc/papersize");
}

}  // namespace

std::optional<PaperSize> paper_size_named(std::string_view name) {
  std::string upper = text::upper(text::trim(name));
  for (const NamedSize& s : kSizes)
    if (s.name == upper) return s.size;
  return std::nullopt;
}

PaperSize system_paper_size() { return paper_size_named(system_paper_name()).value_or(kA4); }

PaperFormat paper_format(Paper paper) {
  using P = PaperFormat::Placement;
  switch (paper) {
    case Paper::qsl_card: return {140 * kMm, 90 * kMm, 0, P::centred};  // 94 condensed x 18 lines
    case Paper::label: return {4 * kInch, 1.5 * kInch, 0, P::centred};  // continuous, 9 lines a label
    case Paper::envelope: return kEnvelope;
    case Paper::sheet: break;
  }
  PaperSize size = system_paper_size();
  return {size.width, size.height, kFormLines, P::form};
}

}  // namespace talvex::printer
