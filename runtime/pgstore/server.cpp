/*
 * The shared file names decide where a store is made: make gives a listed file a PgStore and
 * answers nullptr for another, and use_server installs that maker and the listener as a pair.
 */
#include "runtime/pgstore/server.h"

#include "runtime/pgstore/listener.h"
#include "runtime/pgstore/pg_store.h"

namespace talvex::pgstore {

const std::vector<std::string>& shared_files() {
  static const std::vector<std::string> names{"LOGBOOK", "COUNTRY", "IOTA", "FREQUENC", "EQUIPMNT", "MYCALL"};
  return names;
}

bool is_shared_file(const std::string& name) {
  for (const std::string& shared : shared_files())
    if (name == shared) return true;
  return false;
}

std::unique_ptr<files::Store> ServerStores::make(const files::FileDef& def, files::Session& session) const {
  if (!is_shared_file(def.name)) return nullptr;
  return std::make_unique<PgStore>(def, session, conninfo_);
}

void use_server(files::Session& session, const std::string& conninfo) {
  // One conninfo serves both calls, so writes are heard from the same server the stores use.
  session.use_stores(conninfo.empty() ? nullptr : std::make_shared<ServerStores>(conninfo));
  session.hear_changes(conninfo.empty() ? nullptr : std::make_shared<Listener>(conninfo, session));
}

}  // namespace talvex::pgstore
