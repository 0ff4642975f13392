// The shared log's database as a whole, for the checks before the program or a command opens
// its files and for the commands that make and fill it (server-init, server-push): one
// connection of its own, and each fault as one line that names the server by its host and
// database only (never a user or a password).
#pragma once
#include <cstdint>
#include <string>

struct pg_conn;  // libpq's PGconn, which only this room's sources include

namespace talvex::pgstore {

class SharedLog {
 public:
  // Connects to the server conninfo names; fault() says why when it could not.
  explicit SharedLog(const std::string& conninfo);
  ~SharedLog();
  SharedLog(const SharedLog&) = delete;
  SharedLog& operator=(const SharedLog&) = delete;

  // "host/database" of the server, as the main menu and the faults show it.
  const std::string& place() const { return place_; }
  // "" when connected, else the one line why not (unreachable, password, TLS, no database).
  const std::string& fault() const { return fault_; }

  // "" when the database holds the shared log's six tables, of a version this program knows;
  // else the line why not ("... run talvex server-init"), or the fault of the connection.
  std::string check_log();
  // "" when the database holds no table, view or sequence outside the system's schemas.
  std::string check_empty_database();
  // check_log, and every shared table without a record.
  std::string check_log_empty();

  // The next record a shared file's table is given takes the number recno (its identity
  // sequence set, which no transaction holds back); false when the server refused.
  bool number_next(const std::string& file, int64_t recno);
  // Drops a shared file's table (what server-init made, when it could not make them all).
  bool drop(const std::string& file);

 private:
  pg_conn* conn_ = nullptr;
  std::string place_, fault_;
};

// What start-up and the commands check before the station's files are opened on a server.
struct SharedLogCheck {
  std::string fault;  // "" when the shared log is there to be used
  std::string place;  // "host/database"
};
SharedLogCheck check_shared_log(const std::string& conninfo);

}  // namespace talvex::pgstore
