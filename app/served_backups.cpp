// The backups `talvex backup` asks for while the screens run, made through the program's own
// connections (runtime/backup/service.h). The console calls this at every wait of an edit for a
// key; a backup is made only when every file is open and none is inside a batch, so that what
// it copies is what the program has committed. With a shared log only the station's own files
// are local: `talvex backup` asks for those and copies the shared ones from the server itself.
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell.h"
#include "services/messages.h"

namespace talvex {

void serve_backups(data::Program& p, backup::BackupService& service) {
  if (!service.requested()) return;
  std::vector<std::string> names;
  std::vector<sqlite3*> connections;  // none for a file on the server
  for (files::RecordFile* file : p.files_in_opening_order()) {
    files::LocalConnection c = file->local_connection();
    if (!file->is_open() || c.in_batch) return;  // served at a later wait
    names.push_back(std::filesystem::path(file->path()).filename().string());
    connections.push_back(c.db);
  }
  ProgressWindow shown(p);
  shown.show("Making a backup of the data files ...");
  service.serve(names, connections, "the running TALVEX keeps its data files on a server");
}

}  // namespace talvex
