// Start-up: the start-up screen and the opening of the eight data files, in their fixed order.
// A missing file is created, damaged keys are rebuilt; every other failure stops the program in
// the stop dialog, which only Esc leaves (ending the program).
#include <string>
#include <string_view>

#include "app/shell.h"
#include "runtime/console/console.h"
#include "runtime/console/palette.h"
#include "runtime/console/window.h"
#include "runtime/files/error.h"
#include "runtime/pgstore/server.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex {

namespace {

constexpr int kProgressRow = 24, kProgressCol = 2, kProgressWidth = 78;
constexpr size_t kPathLength = 64;

// The program's name in outline letters filled with light shade: one glyph per letter, six rows.
constexpr std::string_view kLetters[][6] = {
    {"░░░░░░░░╗", "╚══░░╔══╝", "   ░░║   ", "   ░░║   ", "   ░░║   ", "   ╚═╝   "},
    {" ░░░░░╗ ", "░░╔══░░╗", "░░░░░░░║", "░░╔══░░║", "░░║  ░░║", "╚═╝  ╚═╝"},
    {"░░╗     ", "░░║     ", "░░║     ", "░░║     ", "░░░░░░░╗", "╚══════╝"},
    {"░░╗   ░░╗", "░░║   ░░║", "░░║   ░░║", "╚░░╗ ░░╔╝", " ╚░░░░╔╝ ", "  ╚═══╝  "},
    {"░░░░░░░╗", "░░╔════╝", "░░░░░╗  ", "░░╔══╝  ", "░░░░░░░╗", "╚══════╝"},
    {"░░╗  ░░╗", "╚░░╗░░╔╝", " ╚░░░╔╝ ", " ░░╔░░╗ ", "░░╔╝ ░░╗", "╚═╝  ╚═╝"},
};
constexpr int kBannerRow = 4;

void draw_startup_screen(console::Window& w) {
  w.frame(1, 1, 13, console::kCols, console::FrameStyle::Double);
  w.frame(2, 3, 11, console::kCols - 4, console::FrameStyle::Single);
  for (int row = 0; row < 6; ++row) {
    std::string line;
    for (const auto& letter : kLetters) line += (line.empty() ? "" : "  ") + std::string(letter[row]);
    w.write(kBannerRow + row, 1 + (console::kCols - static_cast<int>(text::utf8_length(line))) / 2, line);
  }
  w.write(11, 5, text::centre("Version " + std::string(data::PROGRAM_VERSION), console::kCols - 8));
  w.write(15, 10, "A radio log program especially designed for the 11 meter band.");
  w.write(22, 26, "Wait, opening database files...");
}

// Shows message in the stop dialog for as long as the operator continues; Esc ends the program.
[[noreturn]] void stop_loop(console::Console& con, const std::string& message) {
  for (;;) con.stop_dialog(message);
}

// The file as start-up's lines name it: its path in DBDATA, or a shared file by its name and the
// server's host and database ("LOGBOOK on db/talvex").
std::string where(const data::Program& p, const files::RecordFile& file) {
  const std::string& name = file.definition().name;
  if (!p.shared_log.empty() && pgstore::is_shared_file(name)) return name + " on " + p.shared_log;
  return file.path();
}

void progress_line(console::Console& con, std::string_view text) {
  con.write(kProgressRow, kProgressCol, text::centre(text, kProgressWidth));
  con.present();
}

}  // namespace

void TALVEX(data::Program& p) {
  console::Console& con = p.con;
  con.set_colour(console::kPlainAttr);
  con.blank();
  {
    console::Window screen(con, console::kPlainAttr);
    draw_startup_screen(screen);
    con.cursor_off();
    con.set_help_file(help_file_path(installed_data_dir()));
    G_OPENFILES(p);
    con.remove_colour();
  }
  MNUMAIN(p);
}

void G_OPENFILES(data::Program& p) {
  for (files::RecordFile* file : p.files_in_opening_order()) G_OPENFILES2(p, *file);
  p.con.blank();
}

void G_OPENFILES2(data::Program& p, files::RecordFile& file) {
  console::Console& con = p.con;
  std::string path = text::fit(where(p, file), kPathLength);
  std::string shown(text::clip(path));
  progress_line(con, "OPENING DBFILE: " + shown);
  file.open();
  switch (file.error_code()) {
    case files::NO_ERROR:
      return;
    case files::KEYS_MUST_BE_REBUILT:
      con.set_colour(console::kRebuildAttr);
      progress_line(con, "REBUILDING KEY FILES FOR " + shown);
      file.rebuild_keys();
      if (file.error_code() != files::NO_ERROR)
        stop_loop(con, "Cannot Build " + path + " - Error: " + file.error_text());
      con.set_colour(console::kPlainAttr);
      con.blank(kProgressRow, kProgressCol, 1, kProgressWidth);
      return;
    case files::NO_DATA_FILE:
      file.create();
      if (file.error_code() != files::NO_ERROR)
        stop_loop(con, "Cannot Create " + path + " - Error: " + file.error_text());
      return;
    case files::NO_MEMO_FILE:
      stop_loop(con, "Cannot Open Memo File for " + path + file.error_text());
    default:
      stop_loop(con, "Cannot Open " + path + " - Error: " + file.error_text());
  }
}

void LOGOFF(data::Program&) {}

}  // namespace talvex
