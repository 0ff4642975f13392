#include "runtime/pgstore/connection.h"

#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "runtime/pgstore/listener.h"
#include "runtime/text/strings.h"

namespace talvex::pgstore {
namespace {

std::atomic<uint64_t> requests{0};

// The server processes of the open connections, by session: one program's position may hold
// several sessions (the tests' positions do), each its own position.
std::mutex backends_mutex;
std::map<const files::Session*, std::multiset<int>>& backends() {
  static std::map<const files::Session*, std::multiset<int>> by_session;
  return by_session;
}

}  // namespace

void own_backend(const files::Session* session, int pid) {
  std::lock_guard lock(backends_mutex);
  backends()[session].insert(pid);
}

bool is_own_backend(const files::Session* session, int pid) {
  std::lock_guard lock(backends_mutex);
  auto it = backends().find(session);
  return it != backends().end() && it->second.count(pid);
}

size_t own_backends(const files::Session* session) {
  std::lock_guard lock(backends_mutex);
  auto it = backends().find(session);
  return it == backends().end() ? 0 : it->second.size();
}

void forget_backend(const files::Session* session, int& pid) {
  if (pid == 0) return;
  std::lock_guard lock(backends_mutex);
  auto it = backends().find(session);
  if (it != backends().end()) {
    if (auto one = it->second.find(pid); one != it->second.end()) it->second.erase(one);
    if (it->second.empty()) backends().erase(it);
  }
  pid = 0;
}

namespace {

// The layer's code for a server's SQLSTATE.
int code_of_state(const std::string& state) {
  if (state == "23505") return files::DUPLICATE_KEY;         // unique_violation
  if (state == "42P01") return files::NO_DATA_FILE;          // undefined_table
  if (state == "42P07") return files::FILE_EXISTS;           // duplicate_table
  if (state == "42703") return files::NOT_A_DATA_FILE;       // undefined_column
  if (state == "3D000") return files::PATH_NOT_FOUND;        // the database does not exist
  if (state == "53100") return files::DISK_FULL;             // disk_full
  if (state == "40001" || state == "40P01" || state == "55P03") return files::FILE_IN_USE;  // conflicts, locks
  std::string cls = state.substr(0, 2);
  if (cls == "42" && state == "42501") return files::ACCESS_DENIED;  // insufficient_privilege
  if (cls == "28") return files::ACCESS_DENIED;                       // authorization
  if (cls == "08" || cls == "57") return files::SERVER_NOT_REACHABLE;  // connection, shutdown
  return files::FILE_ERROR;
}

}  // namespace

uint64_t round_trips() { return requests.load(); }

Params& Params::bytes(std::string b, Type type) {
  values_.push_back(std::move(b));
  types_.push_back(static_cast<unsigned>(type));
  return *this;
}

Params& Params::integer(int64_t v, Type type) {
  int n = type == Type::INT2 ? 2 : type == Type::INT4 ? 4 : 8;
  std::string b;
  for (int i = n - 1; i >= 0; --i) b += static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
  return bytes(std::move(b), type);
}

std::vector<const char*> Params::values() const {
  std::vector<const char*> out;
  for (const auto& v : values_) out.push_back(v.data());
  return out;
}

std::vector<int> Params::lengths() const {
  std::vector<int> out;
  for (const auto& v : values_) out.push_back(static_cast<int>(v.size()));
  return out;
}

int64_t integer_at(const PGresult* r, int row, int col) {
  if (PQgetisnull(r, row, col)) return 0;
  auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, col));
  int n = PQgetlength(r, row, col);
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  if (n < 8 && n > 0 && (p[0] & 0x80)) v |= ~uint64_t{0} << (8 * n);  // sign-extend
  return static_cast<int64_t>(v);
}

std::string_view bytes_at(const PGresult* r, int row, int col) {
  return {PQgetvalue(r, row, col), static_cast<size_t>(PQgetlength(r, row, col))};
}

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string(2, c) : std::string(1, c);
  return out + "\"";
}

std::string literal(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string(2, c) : std::string(1, c);
  return out + "'";
}

// libpq waits for an unreachable host as long as TCP does (minutes) unless told otherwise; the
// layer waits kConnectTimeout unless the conninfo or PGCONNECT_TIMEOUT says how long.
constexpr const char* kConnectTimeout = "10";

PGconn* open_connection(const std::string& conninfo, bool wait) {
  // The conninfo comes last and is expanded (expand_dbname), so that what it says overrides.
  const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {kConnectTimeout, kApplicationName, conninfo.c_str(), nullptr};
  const int from = std::getenv("PGCONNECT_TIMEOUT") ? 1 : 0;  // libpq reads the variable itself
  return wait ? PQconnectdbParams(keys + from, values + from, 1) : PQconnectStartParams(keys + from, values + from, 1);
}

void quiet(PGconn* conn) {
  PQsetClientEncoding(conn, "UTF8");
  // Notices (a table that already exists, and the like) are the program's business, not stderr's.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
}

bool Connection::connect(const std::string& conninfo) {
  close();
  conn_ = open_connection(conninfo, true);
  if (PQstatus(conn_) != CONNECTION_OK) {
    close();
    session_.set_error(files::SERVER_NOT_REACHABLE);
    return false;
  }
  quiet(conn_);
  connected();
  return true;
}

// The back ends of each session's own connections: the listener leaves their writes out
// (listener.h) and a pack counts the positions connected beside them. Forgotten when the
// connection ends, since the server may give a pid to another position's.
void Connection::connected() {
  pid_ = PQbackendPID(conn_);
  own_backend(&session_, pid_);
  if (auto* listener = dynamic_cast<Listener*>(session_.changes())) listener->file_connected();
}

void Connection::ended() {
  if (!pid_) return;
  forget_backend(&session_, pid_);
  if (auto* listener = dynamic_cast<Listener*>(session_.changes())) listener->file_ended();
}

std::string Connection::session_backends() const {
  std::lock_guard lock(backends_mutex);
  std::string out;
  auto it = backends().find(&session_);
  if (it != backends().end())
    for (int pid : it->second) out += (out.empty() ? "" : ",") + std::to_string(pid);
  return out;
}

void Connection::close() {
  ended();
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  prepared_.clear();
}

// A connection the server dropped is taken up again between batches: nothing of a batch can be
// lost that way, since none is open. A server that ended (a crash, a shutdown, the primary of a
// failover) has closed the socket meanwhile, which reading what is there finds without a round
// trip, so that the statement goes to the server reached again rather than failing on the old one.
bool Connection::usable() {
  if (!conn_) return session_.set_error(files::FILE_NOT_OPEN), false;
  if (!batch_) {
    // An idle connection is sent nothing but the server's goodbye: its error, then the end.
    pollfd socket{PQsocket(conn_), POLLIN, 0};
    while (PQstatus(conn_) == CONNECTION_OK && poll(&socket, 1, 0) == 1 && PQconsumeInput(conn_)) {
    }
  }
  if (PQstatus(conn_) == CONNECTION_OK) return true;
  if (!batch_) {
    ended();
    PQreset(conn_);
    prepared_.clear();
    if (PQstatus(conn_) == CONNECTION_OK) connected();  // a new server process
  }
  if (PQstatus(conn_) == CONNECTION_OK) return true;
  session_.set_error(files::SERVER_NOT_REACHABLE);
  return false;
}

void Connection::fail(const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  if (!state || PQstatus(conn_) != CONNECTION_OK) return session_.set_error(files::SERVER_NOT_REACHABLE);
  int code = code_of_state(state);
  if (code != files::FILE_ERROR) return session_.set_error(code);
  const char* msg = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  session_.set_error(code, "FILE ERROR: " + text::upper(msg ? msg : state));
}

Result Connection::run(const std::string& name, const std::string& sql, const Params& params) {
  return run(name, [&sql] { return sql; }, params);
}

Result Connection::run(const std::string& name, const std::function<std::string()>& sql, const Params& params) {
  if (!usable()) return nullptr;
  if (!prepared_.count(name)) {
    ++requests;
    Result r(PQprepare(conn_, name.c_str(), sql().c_str(), params.size(),
                       reinterpret_cast<const Oid*>(params.types().data())));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return fail(r.get()), nullptr;
    prepared_.insert(name);
  }
  std::vector<const char*> values = params.values();
  std::vector<int> lengths = params.lengths();
  std::vector<int> formats(values.size(), 1);
  ++requests;
  Result r(PQexecPrepared(conn_, name.c_str(), params.size(), values.data(), lengths.data(), formats.data(), 1));
  ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) return fail(r.get()), nullptr;
  return r;
}

bool Connection::exec(const std::string& sql) {
  if (!usable()) return false;
  ++requests;
  Result r(PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1));
  ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) return fail(r.get()), false;
  return true;
}

}  // namespace talvex::pgstore
