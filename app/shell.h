// The application shell: start-up, the opening of the data files, the main menu and the
// configuration menu, the end-of-program procedure and the hot-key procedure.
#pragma once
#include <filesystem>

#include "data/program.h"
#include "engines/menu.h"
#include "runtime/backup/service.h"
#include "runtime/files/record_file.h"

namespace talvex {

// The program: the start-up screen, the eight files opened, the main menu; returns when the
// main menu does. A file that cannot be opened ends the program from the stop dialog.
void TALVEX(data::Program& p);
// Opens the eight files in their order, then blanks the screen.
void G_OPENFILES(data::Program& p);
// Opens one file, creating it when missing and rebuilding damaged keys; any other failure
// enters the stop dialog, which ends the program.
void G_OPENFILES2(data::Program& p, files::RecordFile& file);
// The end-of-program procedure (nothing to do: the files close with the program context).
void LOGOFF(data::Program& p);

// The main menu with the station panel; its return ends the program.
void MNUMAIN(data::Program& p);
const engines::MenuDef& MNUMAIN_MENU();
// The configuration menu.
void MNUCFG(data::Program& p);
const engines::MenuDef& MNUCFG_MENU();

// The hot-key procedure the main menu installs as idle procedure.
void CHECK(data::Program& p);

// Serves the backups asked of the running program, at a wait for a key between batches: the
// console's service procedure (app/served_backups.cpp).
void serve_backups(data::Program& p, backup::BackupService& service);

// The help file: "TALVEX.HLP" in the current directory, else the one in install_dir.
std::filesystem::path help_file_path(const std::filesystem::path& install_dir);
// Where the program's own files were installed: <prefix>/share/talvex beside <prefix>/bin/talvex
// when the help file is there, else the source tree it was built from.
std::filesystem::path installed_data_dir();
// The PDF helper program: <prefix>/libexec/talvex/talvex-pdf beside <prefix>/bin/talvex when it
// is there, else talvex-pdf in the running program's directory; empty when the system does not
// tell where the program is.
std::filesystem::path installed_pdf_helper();

}  // namespace talvex
