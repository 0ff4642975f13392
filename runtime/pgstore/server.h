// The shared log on a server: which files live there, and the session setting that puts them
// there. The positions of one station share the log and its reference files (LOGBOOK, COUNTRY,
// FREQUENC, IOTA, EQUIPMNT, MYCALL) as tables of one database; each keeps its settings and its
// version file (SYSTEM, VERSION) in its own DBDATA.
#pragma once
#include <string>
#include <vector>

#include "runtime/files/store.h"

namespace talvex::pgstore {

// The files that live on the server once one is set, in start-up's order.
const std::vector<std::string>& shared_files();
// Whether the file of this name lives on the server once one is set.
bool is_shared_file(const std::string& name);

// Makes a server store for each shared file; the conninfo goes to libpq as it is.
class ServerStores final : public files::StoreMaker {
 public:
  explicit ServerStores(std::string conninfo) : conninfo_(std::move(conninfo)) {}
  std::unique_ptr<files::Store> make(const files::FileDef& def, files::Session& session) const override;

 private:
  std::string conninfo_;
};

// From now on the session's shared files, as they are opened or created, live on the server
// that conninfo names, and the session hears of other positions' writes to them (its changes(),
// a Listener); an empty conninfo puts them back in DBDATA.
void use_server(files::Session& session, const std::string& conninfo);

}  // namespace talvex::pgstore
