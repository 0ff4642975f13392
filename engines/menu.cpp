// The menu engine's loop.
#include "engines/menu.h"

#include "runtime/console/keys.h"
#include "runtime/console/palette.h"
#include "runtime/text/strings.h"

namespace talvex::engines {

namespace {

constexpr int kFirstField = 1, kPreMenuField = 2, kMenuField = 3;

// The frame, the "<name>" tag centred in the top border and the title on the second row.
void draw_frame(console::Window& w, const MenuDef& menu) {
  w.frame(console::FrameStyle::Double);
  std::string tag = "<" + menu.name + ">";
  w.write(1, centred_col(w.cols(), tag), tag, console::kMenuTagAttr);
  if (!menu.title.empty())
    w.write(2, 2, text::centre(menu.title, static_cast<size_t>(w.cols() - 2)), console::kMenuTitleAttr);
}

}  // namespace

std::string cell_text(const MenuEntry& item, int width) { return text::centre(item.text, static_cast<size_t>(width)); }

void run_menu(data::Program& p, const MenuDef& menu, const MenuHooks& hooks) {
  console::Window w(p.con, menu.row, menu.col, menu.rows, menu.cols, console::kMenuAttr);
  console::Layout f(w, menu.name);
  std::vector<console::MenuItem> cells;
  for (const MenuEntry& item : menu.items) cells.push_back({cell_text(item, menu.width), item.row, item.col});
  std::string value = text::fit("", 32);  // blank: the first item is highlighted
  f.pass();
  f.pass();
  f.menu(value, std::move(cells), menu.width).colours(console::kMenuAttr, console::kMenuBarAttr);
  p.con.cursor_off();
  if (!hooks.setup) draw_frame(w, menu);
  f.show_all();
  if (hooks.setup) hooks.setup(w, f);  // its signal sounds over the items already shown
  for (;;) {
    if (hooks.each_pass) hooks.each_pass(f);
    set_completion_keys(f);
    int field = f.edit();
    int key = f.last_key();
    if (key == keys::kCtrlEsc) return;
    if (key == keys::kCtrlEnter) {
      f.read_all();
      f.next_field(field);
      f.whole_pass();
      continue;
    }
    if (field == kFirstField && key == keys::kEsc) return;
    if (field == kPreMenuField) f.next_field(key == keys::kEsc ? kFirstField : kMenuField);
    // Only a choice made now with Enter calls an item: a completion key or the pass after
    // Ctrl-Enter leaves the number of an earlier choice, which must not run again.
    if (field == kMenuField && key == keys::kEnter) {
      int chosen = p.con.chosen();
      if (chosen < 1 || chosen > static_cast<int>(menu.items.size())) continue;
      const Procedure& procedure = menu.items[static_cast<size_t>(chosen - 1)].procedure;
      if (!procedure) return;
      procedure(p);
    }
  }
}

}  // namespace talvex::engines
