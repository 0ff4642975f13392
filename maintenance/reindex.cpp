// REINDEX: compacts the data file chosen in the reindex menu and rebuilds its keys, with a
// message naming the file on the screen for as long as the pack takes.
#include <array>
#include <string>

#include "engines/failure.h"
#include "maintenance/procedures.h"
#include "runtime/console/console.h"
#include "runtime/console/palette.h"
#include "runtime/console/window.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {

namespace {

constexpr int kRow = 11, kCol = 23, kRows = 4, kCols = 37;
constexpr int kFrameRows = 3, kFrameCols = 36, kFieldRow = 2, kFieldCol = 3, kFieldWidth = 32;

// The message of each menu choice, in the menu's order.
constexpr std::array<const char*, 6> kMessages = {
    "REINDEXING LOGBOOK DATABASE...",  "REINDEXING COUNTRY DATABASE...",
    "REINDEXING FREQUENCY DATABASE...", "REINDEXING IOTA DATABASE...",
    "REINDEXING EQUIPMNT DATABASE...", "REINDEXING MYCALL DATABASE...",
};

// The file of a menu choice (1 to 6), or none.
files::RecordFile* chosen_file(data::Program& p, int choice) {
  std::array<files::RecordFile*, 6> files = {&p.LOG, &p.COU, &p.FRQ, &p.IOT, &p.EQU, &p.MYC};
  return choice >= 1 && choice <= 6 ? files[static_cast<size_t>(choice - 1)] : nullptr;
}

}  // namespace

void REINDEX(data::Program& p) {
  const int choice = p.con.chosen();
  files::RecordFile* file = chosen_file(p, choice);
  MORSE(p, "R");
  console::Window window(p.con, kRow, kCol, kRows, kCols, console::kBusyAttr);
  window.frame(1, 1, kFrameRows, kFrameCols, console::FrameStyle::Single);
  p.con.cursor_off();
  if (file) {
    window.write(kFieldRow, kFieldCol, text::centre(kMessages[static_cast<size_t>(choice - 1)], kFieldWidth),
                 console::kBusyTextAttr);
    p.con.present();  // the pack gives the keyboard no wait, so nothing else would show it
    file->pack();
  }
  window.close();
  // A failed pack leaves the file as it was; saying nothing would pass it off as done.
  if (file && file->error_code() != 0) {
    p.con.stop_dialog(engines::failure_text(file->error_text(), "Ved reindeksering av " + file->definition().name));
    return;
  }
  MORSE(p, "K");
}

}  // namespace talvex
