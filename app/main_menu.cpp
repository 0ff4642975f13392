// The main menu: the first and last screen. Above the menu it prepares the run (end procedure,
// station record, greeting signal, hot keys) and shows the station panel, rebuilt before every
// wait for a key so that changes made below show as soon as control comes back. The
// configuration menu is here too: it leads into two families (reference, maintenance). With a rig,
// the panel's bottom right corner says whether it answers, kept up to date while the menu waits.
// With a shared log, the panel's row below the station's lines says where it is.
#include <string>

#include "app/shell.h"
#include "engines/browse.h"
#include "logbook/procedures.h"
#include "maintenance/procedures.h"
#include "reference/procedures.h"
#include "runtime/console/console.h"
#include "runtime/console/palette.h"
#include "runtime/rig/rig.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {

namespace {

constexpr int kLabelCol = 7, kValueCol = 23;
constexpr int kRigRow = 23, kRigCol = 62;
// The shared log's server, on the panel's free row below the station's lines.
constexpr int kSharedRow = 22, kSharedWidth = 55;

std::string rig_status(data::Program& p) { return p.rig->reading().answers ? "Rig: answering" : "Rig: no answer"; }

// The rig's line of the panel, and a watch that shows it again when it changes while the menu
// itself waits (not a screen over it).
void add_rig_status(data::Program& p, console::Layout& f) {
  f.display(kRigRow, kRigCol, [&p] { return rig_status(p); }, 14).colours(console::kPanelAttr, console::kPanelAttr);
  p.con.set_watch([&p, &f, shown = std::string()]() mutable {
    if (p.con.waiting_layout() != &f) return;
    std::string now = rig_status(p);
    if (now == shown) return;
    shown = now;
    f.show_displays();
  });
}

void draw_main_screen(console::Console& con) {
  con.frame(1, 1, 9, console::kCols, console::FrameStyle::Double);
  con.write(1, 37, "<MNUMAIN>", console::kMenuTagAttr);
  con.write(3, 33, "TALVEX MAIN MENU", console::kMenuTitleAttr);
  con.blank(10, 1, 16, console::kCols, console::kPanelAttr);
  con.frame(10, 1, 16, console::kCols, console::FrameStyle::Single);
  con.write(11, 64, "TALVEX", console::kPanelNameAttr);
  con.write(12, 60, "Version ", console::kPanelAttr);
  con.write(13, 57, "A Radio Log program", console::kPanelAttr);
  con.write(14, 55, "especially designed for", console::kPanelAttr);
  con.write(15, 58, "the 11 Meter Band.", console::kPanelAttr);
  con.write(23, 18, "Press F1 for Help.", console::kPanelLabelAttr);
  if (!con.tells_ctrl_keys()) con.write(24, 18, console::kCtrlKeysNote, console::kPanelLabelAttr);
}

// The station panel: labels, and display fields over the settings and country buffers.
void add_panel(data::Program& p, console::Layout& f) {
  struct Line {
    const char* label;
    text::FixedText* value;
    int width;
  };
  const Line lines[] = {
      {"Primary call..:", &p.SYS.CALLSIGN, 13},   {"Operator......:", &p.SYS.OPERATOR, 25},
      {"Address.......:", &p.SYS.ADDRESS, 25},    {"Province/State:", &p.SYS.PROVINCE, 25},
      {"Postal code...:", &p.SYS.POSTAL_CODE, 10}, {"City name.....:", &p.SYS.POSTAL_NAME, 25},
      {"Country.......:", &p.SYS.COUNTRY, 25},
  };
  int row = 12;
  for (const Line& line : lines) {
    p.con.write(row, kLabelCol, line.label, console::kPanelLabelAttr);
    f.display(row++, kValueCol, *line.value, line.width).colours(console::kPanelAttr, console::kPanelAttr);
  }
  p.con.write(row, kLabelCol, "Division......:", console::kPanelLabelAttr);
  f.display(row++, kValueCol, [&p] { return engines::format_number(p.COU.DIVISION, {.digits = 3}); }, 3)
      .colours(console::kPanelAttr, console::kPanelAttr);
  p.con.write(row, kLabelCol, "Continent.....:", console::kPanelLabelAttr);
  f.display(row++, kValueCol, p.COU.CONTINENT, 10).colours(console::kPanelAttr, console::kPanelAttr);
  p.con.write(row, kLabelCol, "WAZ-Zone......:", console::kPanelLabelAttr);
  f.display(row, kValueCol, p.COU.WAZ_ZONE, 10).colours(console::kPanelAttr, console::kPanelAttr);
  f.display(12, 68, p.MEM.VERSION, 5).colours(console::kPanelAttr, console::kPanelAttr);
  if (p.rig) add_rig_status(p, f);
  if (!p.shared_log.empty()) {
    p.con.write(kSharedRow, kLabelCol, "Shared log....:", console::kPanelLabelAttr);
    p.con.write(kSharedRow, kValueCol, text::fit(p.shared_log, kSharedWidth), console::kPanelAttr);
  }
}

// Start-up work of the run, once the screen is open.
void prepare_run(data::Program& p) {
  p.con.set_end_procedure([&p] { LOGOFF(p); });
  p.SYS.read(data::SETTINGS_RECORD);  // an empty settings file leaves the buffer blank
  if (p.SYS.MASTER_SOUND) MORSE(p, "K");
  p.con.set_idle([&p] { CHECK(p); }, 0);
}

// The station's country into the country buffer, or a cleared buffer when there is none.
void look_up_country(data::Program& p) {
  p.COU.COUNTRY = p.SYS.COUNTRY;
  p.COU.read(p.COU.COUNTRY_KY);
  if (p.COU.error_code() != files::NO_ERROR) p.COU.clear();
}

}  // namespace

const engines::MenuDef& MNUMAIN_MENU() {
  static const engines::MenuDef menu{.name = "MNUMAIN",
                                     .row = 1, .col = 1, .rows = console::kRows, .cols = console::kCols,
                                     .title = "",
                                     .width = 15,
                                     .items = {{"Exit", 7, 5, engines::LEAVE}, {"Logbook", 7, 24, MNULOG},
                                               {"Log Analysis", 7, 43, TBLCOU1A},
                                               {"Configuration", 7, 62, MNUCFG}}};
  return menu;
}

void MNUMAIN(data::Program& p) {
  engines::MenuHooks hooks;
  hooks.setup = [&p](console::Window&, console::Layout& f) {
    draw_main_screen(p.con);
    add_panel(p, f);
    prepare_run(p);
  };
  hooks.each_pass = [&p](console::Layout& f) {
    f.read_all();
    look_up_country(p);
    f.show_displays();
  };
  // The rig's watch goes with the menu's layout, however the menu ends.
  struct EndWatch {
    console::Console& con;
    ~EndWatch() { con.set_watch(nullptr); }
  } end_watch{p.con};
  engines::run_menu(p, MNUMAIN_MENU(), hooks);
}

const engines::MenuDef& MNUCFG_MENU() {
  static const engines::MenuDef menu{.name = "MNUCFG",
                                     .row = 6, .col = 61, .rows = 18, .cols = 18,
                                     .title = "CONFIGURATION",
                                     .width = 13,
                                     .items = {{"Geographical", 6, 3, MNUGEO}, {"Frequencies", 9, 3, MNUFRQ},
                                               {"Defaults", 12, 3, MNUDEF}, {"Reindex", 15, 3, MNUREIDX}}};
  return menu;
}

void MNUCFG(data::Program& p) { engines::run_menu(p, MNUCFG_MENU()); }

}  // namespace talvex
