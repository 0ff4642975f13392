// UPDLOG_A: the contact's other ADIF fields (LOG:ADIF_FIELDS, those an import found no member
// for) in a read-only window over the lower part of the entry form, opened with Shift-F3. The
// values the export compares a member with ("~NAME") are not shown: they are no field of the
// contact.
#include <algorithm>
#include <string>
#include <vector>

#include "logbook/procedures.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/palette.h"
#include "runtime/console/window.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex {
namespace {

constexpr int kTop = 12, kRows = 11, kCols = 76;
constexpr int kVisible = kRows - 2;
constexpr size_t kNameWidth = 20, kValueWidth = kCols - 4 - kNameWidth;

// Each field a line or more: its name, then its value kValueWidth characters a line, each line of
// the value (ADDRESS) on lines of its own, control characters as blanks.
std::vector<std::string> field_lines(std::string_view stored) {
  std::vector<std::string> out;
  for (const data::AdifField& f : data::adif_fields(stored)) {
    if (f.name.starts_with('~')) continue;
    std::u32string value = text::to_utf32(f.value);
    std::string name = text::fit(f.name, kNameWidth);
    size_t at = 0;
    do {
      size_t end = std::min(value.find_first_of(U"\r\n", at), value.size());
      std::u32string line = value.substr(at, std::min(end - at, kValueWidth));
      std::replace_if(line.begin(), line.end(), [](char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }, U' ');
      out.push_back(name + text::to_utf8(line));
      name.assign(kNameWidth, ' ');
      at += line.size();
      if (at == end) at = end + (value.compare(end, 2, U"\r\n") == 0 ? 2 : 1);
    } while (at < value.size());
  }
  return out;
}

}  // namespace

void UPDLOG_A(data::Program& p) {
  const std::vector<std::string> lines = field_lines(text::clip(p.LOG.ADIF_FIELDS));
  console::Window w(p.con, kTop, 3, kRows, kCols, console::kMemoAttr);
  w.frame(console::FrameStyle::Single);
  w.write(1, 3, " Other ADIF fields (read only) ");
  p.con.cursor_off();
  const int last_top = std::max(0, static_cast<int>(lines.size()) - kVisible);
  int top = 0;
  for (;;) {
    for (int i = 0; i < kVisible; ++i) {
      size_t n = static_cast<size_t>(top + i);
      std::string text = n < lines.size() ? lines[n] : lines.empty() && i == 0 ? "None." : "";
      w.write(2 + i, 3, text::fit(text, kCols - 4));
    }
    w.write(2, kCols - 1, top > 0 ? "↑" : " ");
    w.write(kRows - 1, kCols - 1, top < last_top ? "↓" : " ");
    int key = p.con.wait_key();
    if (key == keys::kEsc || key == keys::kEnter || key == keys::kCtrlEsc || key == keys::F(3) + keys::kShiftF)
      return;
    if (key == keys::F(1)) p.con.help("UPDLOG_A");
    else if (key == keys::kUp) top = std::max(0, top - 1);
    else if (key == keys::kDown) top = std::min(last_top, top + 1);
    else if (key == keys::kPgUp) top = std::max(0, top - kVisible);
    else if (key == keys::kPgDn) top = std::min(last_top, top + kVisible);
    else if (key == keys::kHome) top = 0;
    else if (key == keys::kEnd) top = last_top;
    else p.con.tone();
  }
}

}  // namespace talvex
