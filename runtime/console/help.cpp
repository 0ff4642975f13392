// Help: topics of the help file shown in a window the operator scrolls and leaves.
//
// The help file is UTF-8 text. A line "[KEY]" starts the topic of that help key (compared in
// capitals); the lines up to the next such line are its text. Lines before the first topic, and
// lines starting with "#", are comments.
#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

#include "runtime/console/console.h"
#include "runtime/console/help.h"
#include "runtime/console/keys.h"
#include "runtime/console/palette.h"
#include "runtime/console/window.h"
#include "runtime/text/strings.h"

namespace talvex::console {

namespace {

constexpr int kHelpRow = 4, kHelpCol = 6, kHelpRows = 18, kHelpCols = 70;  // the window on the screen
constexpr int kTextRows = kHelpRows - 4, kTextCols = kHelpCols - 4;

std::optional<std::string> topic_key(std::string_view line) {
  std::string_view t = text::clip(line);
  if (t.size() < 3 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return text::upper(text::trim(t.substr(1, t.size() - 2)));
}

}  // namespace

HelpTopic read_help(const std::filesystem::path& file, std::string_view key) {
  std::ifstream in(file);
  std::string name = file.filename().string();
  if (!in) return {false, {"The help file " + name + " cannot be found."}};
  std::string wanted = text::upper(text::trim(key));
  HelpTopic topic{false, {}};
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::optional<std::string> k = topic_key(line)) {
      if (topic.found) break;
      inside = *k == wanted;
      topic.found = inside;
      continue;
    }
    if (inside && (line.empty() || line[0] != '#')) topic.lines.push_back(line);
  }
  if (!topic.found) return {false, {"There is no help for " + std::string(text::clip(key)) + " in " + name + "."}};
  while (!topic.lines.empty() && text::trim(topic.lines.back()).empty()) topic.lines.pop_back();
  return topic;
}

void Console::help(std::string_view key) {
  HelpTopic topic = read_help(help_file_, key);
  if (key == "KEYS" && !tells_ctrl_keys() && !topic.lines.empty()) {
    // Under the topic's title: what this terminal needs.
    auto after_title = topic.lines.begin() + 1;
    topic.lines.insert(after_title, {"", std::string(kCtrlKeysNote)});
  }
  DialogScope scope(*this);
  Window w(*this, kHelpRow, kHelpCol, kHelpRows, kHelpCols, kHelpAttr);
  w.frame(FrameStyle::Single);
  w.write(1, 3, " HELP: " + std::string(text::clip(key)) + " ");
  w.write(kHelpRows, 3, " Up, Down, PgUp, PgDn = Scroll, Esc = Return ");
  int lines = static_cast<int>(topic.lines.size());
  int top = 0, last_top = std::max(0, lines - kTextRows);
  for (;;) {
    for (int r = 0; r < kTextRows; ++r) {
      std::string line = top + r < lines ? topic.lines[static_cast<size_t>(top + r)] : "";
      w.write(3 + r, 3, text::fit(line, kTextCols));
    }
    int k = wait_key();
    if (k == keys::kEsc || k == keys::kEnter || k == keys::kF1) break;
    if (k == keys::kUp) top = std::max(0, top - 1);
    else if (k == keys::kDown) top = std::min(last_top, top + 1);
    else if (k == keys::kPgUp) top = std::max(0, top - kTextRows);
    else if (k == keys::kPgDn) top = std::min(last_top, top + kTextRows);
    else if (k == keys::kHome) top = 0;
    else if (k == keys::kEnd) top = last_top;
    else tone();
  }
}

}  // namespace talvex::console
