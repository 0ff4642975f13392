// The menu engine: keys, leaving, the highlight across calls (every menu's screen is in the
// screen goldens).
#include "app/shell.h"
#include "engines/menu.h"
#include "runtime/console/palette.h"
#include "maintenance/procedures.h"
#include "printing/procedures.h"
#include "tests/app/fixture.h"

namespace talvex::testing {
namespace {

using engines::MenuDef;

class MenuEngine : public ShellTest {
 protected:
  // The reindex menu with a probe behind every item that records the item number it can read.
  MenuDef probed(const MenuDef& menu) {
    MenuDef m = menu;
    for (auto& item : m.items) item.procedure = [this](data::Program&) { calls.push_back(con.chosen()); };
    return m;
  }
  void run(const MenuDef& m) {
    engines::run_menu(p, m);
    EXPECT_TRUE(script.done()) << script.remaining();
  }
  std::vector<int> calls;
};

// Items of the reindex menu: (3,3) Logbook, (3,18) Country, (6,3) Frequency, (6,18) Iota,
// (9,3) Equipment, (9,18) Mycalls.
TEST_F(MenuEngine, KeysMoveTheHighlightAndEnterCallsTheItem) {
  struct Case {
    std::vector<int> keys;
    int item;
  };
  const Case cases[] = {
      {{}, 1},
      {{keys::kRight}, 2},
      {{keys::kDown}, 3},
      {{keys::kRight, keys::kDown}, 4},
      {{keys::kDown, keys::kDown, keys::kDown}, 5},  // nothing below the last row
      {{keys::kRight, keys::kDown, keys::kLeft, keys::kUp}, 1},
      {{keys::kLeft}, 1},  // nothing to the left: the highlight stays
      {{keys::kEnd}, 6},
      {{keys::kEnd, keys::kHome}, 1},
      {{keys::kTab, keys::kTab}, 3},
      {{keys::kShiftTab}, 6},
      {{keys::kEnd, keys::kTab}, 1},
      {{'i'}, 4},
      {{'E'}, 5},
      {{'F', 'f'}, 3},       // the only one with F stays
      {{keys::kEnd, 'l'}, 1},  // the search wraps to the first item
      {{'z'}, 1},
  };
  MenuDef menu = probed(MNUREIDX_MENU());
  for (const Case& c : cases) {
    calls.clear();
    for (int k : c.keys) script.key(k);
    script.key(keys::kEnter).key(keys::kCtrlEsc);
    run(menu);
    EXPECT_EQ(calls, std::vector<int>{c.item}) << "case ending in item " << c.item;
  }
}

TEST_F(MenuEngine, ChosenItemNumberStaysReadableAfterTheCall) {
  script.type("I").key(keys::kEnter).key(keys::kCtrlEsc);
  run(probed(MNUREIDX_MENU()));
  EXPECT_EQ(calls, std::vector<int>{4});
  EXPECT_EQ(con.chosen(), 4);
}

TEST_F(MenuEngine, HighlightSurvivesCallsAndStartsOnTheFirstItemOnEntry) {
  MenuDef menu = probed(MNUREIDX_MENU());
  script.key(keys::kEnd).key(keys::kEnter).expect_attr(11 + 8, 31 + 17, console::kMenuBarAttr, 13)
      .key(keys::kEnter).key(keys::kEsc);
  run(menu);
  EXPECT_EQ(calls, (std::vector<int>{6, 6}));
  script.expect_attr(11 + 2, 31 + 2, console::kMenuBarAttr, 13).key(keys::kEnter).key(keys::kCtrlEsc);
  run(menu);
  EXPECT_EQ(calls, (std::vector<int>{6, 6, 1}));
}

TEST_F(MenuEngine, CtrlEnterChangesNothingAndCallsNothing) {
  script.key(keys::kDown).key(keys::kEnter)  // an earlier choice: item 3
      .key(keys::kRight).key(keys::kCtrlEnter)
      .expect_attr(11 + 5, 31 + 17, console::kMenuBarAttr, 13)
      .key(keys::kEnter).key(keys::kCtrlEsc);
  run(probed(MNUREIDX_MENU()));
  EXPECT_EQ(calls, (std::vector<int>{3, 4}));
}

TEST_F(MenuEngine, EscCtrlEscAndUpAtTheTopLeave) {
  for (int key : {keys::kEsc, keys::kCtrlEsc, keys::kUp}) {
    script.key(keys::kDown).key(keys::kUp).key(key);
    run(probed(MNUREIDX_MENU()));
    EXPECT_TRUE(calls.empty());
  }
}

// A menu that calls a submenu: Esc in the submenu comes back to the menu above, highlight kept.
TEST_F(MenuEngine, EscInASubmenuReturnsToTheMenuAboveWithItsHighlight) {
  MenuDef inner = probed(MNUREIDX_MENU());
  MenuDef outer = MNUCFG_MENU();
  outer.items[3].procedure = [&](data::Program& q) { engines::run_menu(q, inner); };
  script.key(keys::kEnd).key(keys::kEnter)
      .expect_text(11, 49, "<MNUREIDX>")
      .key(keys::kEsc)
      .expect_attr(6 + 14, 61 + 2, console::kMenuBarAttr, 13)
      .check("reindex menu closed", [](const console::ScreenImage& s) { return shown(s, 11, 49, 10) != "<MNUREIDX>"; })
      .key(keys::kEsc);
  run(outer);
  EXPECT_TRUE(calls.empty());
}

// The print menu stays open after its items have run (they print to NUL, never to a printer).
TEST_F(MenuEngine, ThePrintMenuStaysOpenAfterItsItems) {
  p.SYS.RPT_QSL = p.SYS.RPT_LBL = "NUL";
  script.key(keys::kEnter).key(keys::kTab).key(keys::kEnter).key(keys::kEsc);
  run(MNURPT_MENU());
}

}  // namespace
}  // namespace talvex::testing
