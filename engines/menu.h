// The menu engine: one loop that runs any menu from its description (window, title, item cells
// and the procedure of each item).
//
// The screen has three fields: two pass-through fields (the first, on which Esc leaves the menu,
// and the pre-menu field that passes the cursor on) and the menu field. Enter on an item calls its
// procedure and comes back to the same item; Esc backs out through the pre-menu field and leaves;
// Ctrl-Esc leaves at once; Ctrl-Enter takes the fields as they stand and calls nothing. The menu
// value (the highlighted item) lives as long as one run of the menu, so the highlight survives
// the calls made from it and starts on the first item each time the menu is entered again. The
// chosen item number stays readable after the call through Console::chosen(), which is how
// REINDEX learns which file to work on.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "data/program.h"
#include "engines/screen.h"
#include "runtime/console/layout.h"
#include "runtime/console/window.h"

namespace talvex::engines {

// An item: its text, the row and column of its cell inside the window, and its procedure.
// An item without a procedure (LEAVE) leaves the menu when chosen.
struct MenuEntry {
  std::string text;
  int row, col;
  Procedure procedure;
};
inline const Procedure LEAVE{};

struct MenuDef {
  std::string name;  // the procedure's name: the frame's "<name>" tag and the screen's help key
  int row, col, rows, cols;  // the window on the screen
  std::string title;         // centred on the second row; none for an empty title
  int width;                 // of every item cell
  std::vector<MenuEntry> items;
};

// What a menu does beyond choosing (the main menu): draw its own screen instead of the frame,
// title and tag, and do its start-up work (adding display fields to the layout), once after the
// screen opens with its items shown; then work again before every wait for a key.
struct MenuHooks {
  std::function<void(console::Window&, console::Layout&)> setup;
  std::function<void(console::Layout&)> each_pass;
};

// Runs the menu until the operator leaves it.
void run_menu(data::Program& p, const MenuDef& menu, const MenuHooks& hooks = {});

// The text of an item as its cell shows it: centred in the cell.
std::string cell_text(const MenuEntry& item, int width);

}  // namespace talvex::engines
