// F1 on every screen: in each menu and table, and in each field of every form, the help window
// opens on the topic of the field (or of the screen, for a field without one of its own), that
// topic is in the help file that ships with the program, and Esc gives back the screen as it was.
// The fields and their help keys are read from the layout that waits for the key, so that a field
// added to a description is walked without being listed here.
#include <set>

#include "runtime/console/help.h"
#include "runtime/console/layout.h"
#include "tests/app/screens.h"

namespace talvex::testing {
namespace {

const std::filesystem::path kHelp = std::filesystem::path(TALVEX_SOURCE_DIR) / "TALVEX.HLP";

bool screen_holds(const console::ScreenImage& s, const std::string& text) {
  for (int row = 1; row <= console::kRows; ++row)
    if (s.text(row, 1, console::kCols).find(text) != std::string::npos) return true;
  return false;
}

class HelpWalk : public EveryScreen {
 protected:
  void SetUp() override {
    EveryScreen::SetUp();
    con.set_help_file(kHelp);
  }

  // At the field that waits: F1 shows its topic, Esc the screen as it was; then Tab to the next
  // data field, or Ctrl-Esc after the last one (a menu or a table has one field to wait in).
  void visit() {
    script.check("a field of the screen waits", [this](const console::ScreenImage& before) {
      const console::Layout* l = con.waiting_layout();
      if (!l || (walked && l != walked)) {
        ADD_FAILURE() << (l ? "another screen waits: " + l->help_key() : std::string("no screen waits"));
        return false;
      }
      walked = l;
      screen_key = l->help_key();
      fields = l->count();
      int n = l->next();
      if (visited.count(n)) {  // Tab stayed in the field: the walk cannot go on
        ADD_FAILURE() << "Tab leaves field " << n << " of " << screen_key << " where it was";
        script.key(keys::kCtrlEsc);
        return true;
      }
      visited.insert(n);
      std::string key = l->field(n).help_key().empty() ? screen_key : l->field(n).help_key();
      console::HelpTopic topic = console::read_help(kHelp, key);
      EXPECT_TRUE(topic.found) << "field " << n << " of " << screen_key << ": " << topic.lines.at(0);
      EXPECT_FALSE(topic.lines.empty()) << "field " << n << " of " << screen_key << ": topic " << key << " is empty";
      std::string title = " HELP: " + key + " ", first = topic.lines.empty() ? "" : topic.lines[0];
      script.key(keys::kF1)
          .check("the help window of " + key, [title, first](const console::ScreenImage& s) {
            return screen_holds(s, title) && screen_holds(s, first);
          })
          .key(keys::kEsc)
          .check("the screen as it was after the help of " + key, [before](const console::ScreenImage& s) {
            return s.cells == before.cells && s.cursor_visible == before.cursor_visible &&
                   s.cursor_row == before.cursor_row && s.cursor_col == before.cursor_col;
          });
      if (n < fields - 2) {
        script.key(keys::kTab);
        visit();
      } else {
        script.key(keys::kCtrlEsc);
      }
      return true;
    });
  }

  const console::Layout* walked = nullptr;
  std::string screen_key;
  int fields = 0;
  std::set<int> visited;
};

TEST_P(HelpWalk, EveryFieldShowsItsTopic) {
  const StationScreen& s = GetParam();
  visit();
  open();
  EXPECT_TRUE(script.done()) << script.remaining();
  EXPECT_EQ(screen_key, s.name);
  // The screen's own topic, which F1 shows in a field without one.
  EXPECT_TRUE(console::read_help(kHelp, screen_key).found) << screen_key;
  if (s.form) {
    std::set<int> data_fields;
    for (int n = 2; n <= fields - 2; ++n) data_fields.insert(n);
    EXPECT_EQ(visited, data_fields);
  } else {
    EXPECT_EQ(visited.size(), 1u);
  }
}

std::vector<StationScreen> walked_screens() {
  std::vector<StationScreen> out;
  for (const StationScreen& s : station_screens())
    if (s.walk) out.push_back(s);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, HelpWalk, ::testing::ValuesIn(walked_screens()), screen_name);

}  // namespace
}  // namespace talvex::testing
