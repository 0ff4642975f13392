/*
 * Judges a shared database over one connection and turns each outcome into a line fit to show. The
 * constructor connects and keeps a failure in fault_; query hands that fault back before touching
 * the connection, so the checks can be called without asking fault() first. They answer with an
 * empty string when all is well, while number_next and drop reduce the outcome to true or false.
 */
#include "runtime/pgstore/shared_log.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/files/schema.h"
#include "runtime/pgstore/connection.h"
#include "runtime/pgstore/server.h"

namespace talvex::pgstore {
namespace {

constexpr std::string_view kKeysMark = "TALVEX KEYS ";

bool says(const char* message, std::string_view what) {
  return message && std::string_view(message).find(what) != std::string_view::npos;
}

// Why a connection failed, as one line: libpq's own message may name the user and is not shown.
std::string connect_fault(PGconn* conn, const std::string& place) {
  const char* m = conn ? PQerrorMessage(conn) : nullptr;
  const std::string at = " (" + place + ")";
  // The order matters, since one message can hold several of these words: a refused password also
  // contains "authentication", and a pg_hba.conf refusal may mention SSL. Without a connection
  // object m is null, says answers false, and the last line is returned.
  if (says(m, "password authentication failed")) return "the shared log's server refused the password" + at;
  if (conn && PQconnectionNeedsPassword(conn)) return "the shared log's server wants a password, which was not given" + at;
  if (says(m, "pg_hba.conf")) return "the shared log's server does not let this position in (pg_hba.conf; " + place + ")";
  if (says(m, "SSL") || says(m, "GSS")) return "the shared log's server offers no TLS, which the sslmode given asks for" + at;
  if (says(m, "database \"") && says(m, "does not exist")) return "the shared log's database does not exist" + at;
  if (says(m, "role \"") && says(m, "does not exist")) return "the shared log's server knows no such user" + at;
  if (says(m, "authentication")) return "the shared log's server refused the login" + at;
  return "the shared log's server cannot be reached" + at;
}

// The file names as a text array literal: '{"LOGBOOK",...}'.
std::string names_array() {
  std::string out = "{";
  // The names need no quotes inside the array because they are plain letters.
  for (const std::string& name : shared_files()) out += (out.size() > 1 ? "," : "") + name;
  return out + "}";
}

}  // namespace

SharedLog::SharedLog(const std::string& conninfo) : conn_(open_connection(conninfo, true)) {
  std::string host = conn_ && PQhost(conn_) ? PQhost(conn_) : "";
  std::string db = conn_ && PQdb(conn_) ? PQdb(conn_) : "";
  place_ = (host.empty() ? "localhost" : host) + "/" + db;
  // A failed connection object is kept, not freed here: connect_fault reads its message, and libpq
  // wants PQfinish for it too, which the destructor calls.
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    fault_ = connect_fault(conn_, place_);
    return;
  }
  quiet(conn_);
}

SharedLog::~SharedLog() {
  if (conn_) PQfinish(conn_);
}

namespace {

// One statement with text parameters and text results; nullptr (the fault said in why) on failure,
// or at once when there is no connection (why: the fault of the connection).
Result query(PGconn* conn, const std::string& sql, const std::vector<std::string>& params, std::string& why,
            const std::string& place, const std::string& fault) {
  if (!fault.empty()) return why = fault, nullptr;
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  Result r(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
  ExecStatusType status = PQresultStatus(r.get());
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return r;
  // A broken connection is told apart first, as there may be no server message to read then. 42501
  // is the state for insufficient privilege.
  if (PQstatus(conn) != CONNECTION_OK) {
    why = "the shared log's server cannot be reached (" + place + ")";
  } else {
    const char* m = PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
    const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
    why = std::string(state && std::string_view(state) == "42501" ? "the shared log's server refuses this user: "
                                                                  : "the shared log's server says: ") +
          (m ? m : "an error") + " (" + place + ")";
  }
  return nullptr;
}

}  // namespace

std::string SharedLog::check_log() {
  std::string why;
  // quote_ident keeps the capitals, which to_regclass would otherwise fold to lower case. A name
  // with no table gives NULL, not an error, so one statement answers for the whole list.
  Result r = query(conn_,
                  "SELECT n, to_regclass(quote_ident(n)) IS NOT NULL, "
                  "coalesce(obj_description(to_regclass(quote_ident(n)), 'pg_class'), '') "
                  "FROM unnest($1::text[]) AS n",
                  {names_array()}, why, place_, fault_);
  if (!r) return why;
  std::string missing;
  int present = 0;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    std::string name = PQgetvalue(r.get(), i, 0), comment = PQgetvalue(r.get(), i, 2);
    if (std::string_view(PQgetvalue(r.get(), i, 1)) != "t") {
      missing += (missing.empty() ? "" : ", ") + name;
      continue;
    }
    ++present;
    // 'TALVEX KEYS 3' gives 3. An equal or lower version passes, and so does a table without the
    // mark; a higher one is refused at once, before missing tables are reported.
    if (comment.starts_with(kKeysMark)) {
      int version = std::atoi(comment.c_str() + kKeysMark.size());
      if (version > files::STORAGE_VERSION)
        return "the shared log was made by a newer TALVEX (" + place_ + ": storage version " + std::to_string(version) +
               ", this program's is " + std::to_string(files::STORAGE_VERSION) + ")";
    }
  }
  if (present == 0) return "the database holds no shared log (" + place_ + "): run talvex server-init";
  if (!missing.empty())
    return "the shared log lacks " + missing + " (" + place_ + "): run talvex server-init on an empty database";
  return {};
}

std::string SharedLog::check_empty_database() {
  std::string why;
  // The doubled backslashes reach the server as one, making LIKE take the underscore literally.
  // One name is enough for the refusal, hence the limit.
  Result r = query(conn_,
                  "SELECT n.nspname || '.' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') AND n.nspname NOT IN ('pg_catalog', "
                  "'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%' AND n.nspname NOT LIKE 'pg\\_temp%' "
                  "ORDER BY 1 LIMIT 1",
                  {}, why, place_, fault_);
  if (!r) return why;
  if (PQntuples(r.get()) > 0)
    return "the database is not empty (" + place_ + " holds " + PQgetvalue(r.get(), 0, 0) +
           "): server-init makes the shared log in an empty database";
  return {};
}

std::string SharedLog::check_log_empty() {
  // This must come first: the statement below names every shared table, and one that is missing
  // would fail it whole.
  if (std::string why = check_log(); !why.empty()) return why;
  std::string sql, why;
  for (const std::string& name : shared_files())
    sql += (sql.empty() ? "" : " UNION ALL ") + std::string("SELECT ") + literal(name) + " WHERE EXISTS (SELECT 1 FROM " +
           quoted(name) + ")";
  Result r = query(conn_, sql, {}, why, place_, fault_);
  if (!r) return why;
  std::string holding;
  for (int i = 0; i < PQntuples(r.get()); ++i) holding += (holding.empty() ? "" : ", ") + std::string(PQgetvalue(r.get(), i, 0));
  if (!holding.empty()) return "the shared log holds records already (" + holding + " on " + place_ + ")";
  return {};
}

bool SharedLog::number_next(const std::string& file, int64_t recno) {
  std::string why;
  // The false makes recno itself the next number given; with true, 500 would lead to 501. The
  // table name is quoted because the function reads it as an identifier, while the column name is
  // taken as written.
  return query(conn_, "SELECT setval(pg_get_serial_sequence($1, 'RECNO'), $2::bigint, false)",
               {quoted(file), std::to_string(recno)}, why, place_, fault_) != nullptr;
}

bool SharedLog::drop(const std::string& file) {
  std::string why;
  // A table that is not there counts as dropped.
  return query(conn_, "DROP TABLE IF EXISTS " + quoted(file), {}, why, place_, fault_) != nullptr;
}

SharedLogCheck check_shared_log(const std::string& conninfo) {
  SharedLog log(conninfo);
  return {log.check_log(), log.place()};
}

}  // namespace talvex::pgstore
