// One libpq connection of a server store: statements prepared once by name and run with bound
// parameters (binary, typed), results in binary, and the one place where the server's results
// become the layer's error codes. The conninfo goes to libpq as given, so its conventions hold
// (PG* variables, ~/.pgpass, service files, sslmode); it is never shown, logged or stored
// beyond the connection's life.
#pragma once
#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "runtime/files/error.h"

namespace talvex::pgstore {

// The application name the connections give the server unless the conninfo names another: what
// tells the positions of the shared log among the database's connections.
inline constexpr const char* kApplicationName = "talvex";

// Type OIDs of the parameters the store binds.
enum class Type : unsigned { BYTEA = 17, INT8 = 20, INT2 = 21, INT4 = 23, TEXT = 25 };

// Bound parameters in binary form.
class Params {
 public:
  Params& bytes(std::string b, Type type = Type::BYTEA);
  Params& text(std::string s) { return bytes(std::move(s), Type::TEXT); }
  Params& integer(int64_t v, Type type);
  const std::vector<unsigned>& types() const { return types_; }
  int size() const { return static_cast<int>(values_.size()); }
  std::vector<const char*> values() const;
  std::vector<int> lengths() const;

 private:
  std::vector<std::string> values_;
  std::vector<unsigned> types_;
};

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// A column of a binary result: an integer of any width, text or bytes.
int64_t integer_at(const PGresult* r, int row, int col);
std::string_view bytes_at(const PGresult* r, int row, int col);

class Connection {
 public:
  explicit Connection(files::Session& session) : session_(session) {}
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connect(const std::string& conninfo);
  void close();
  bool is_open() const { return conn_ != nullptr; }

  // Runs a statement prepared under name (from sql on first use, with the parameters' types).
  // nullptr on failure, the session's error set.
  Result run(const std::string& name, const std::string& sql, const Params& params);
  // The same, the statement's text made only when it is to be prepared (a walk's seeks, run at
  // every keystroke, name many columns).
  Result run(const std::string& name, const std::function<std::string()>& sql, const Params& params);
  // Runs SQL without parameters (schema work, BEGIN, COMMIT); false on failure, error set.
  bool exec(const std::string& sql);
  // Sets the session's error from a failed result (or the connection's state when none).
  void fail(const PGresult* result);
  // While a batch is open a lost connection is not taken up again: the batch went with it.
  void hold_batch(bool held) { batch_ = held; }
  // The server processes of every connection of this connection's session, "pid,pid,...": the
  // connections of this position, which work that needs the database alone does not count.
  std::string session_backends() const;

 private:
  bool usable();
  void connected();
  void ended();

  files::Session& session_;
  PGconn* conn_ = nullptr;
  std::unordered_set<std::string> prepared_;
  bool batch_ = false;
  int pid_ = 0;  // the server's back end, 0 when not connected
};

// A connection to the server conninfo names, with the layer's connect timeout: made before it
// returns (wait), or started for PQconnectPoll. Check its status; quiet() readies one made.
PGconn* open_connection(const std::string& conninfo, bool wait);
void quiet(PGconn* conn);

// The server processes of a session's own connections (its files' and its listener's): what a
// pack leaves out when it counts the positions connected. forget_backend sets pid to 0.
void own_backend(const files::Session* session, int pid);
void forget_backend(const files::Session* session, int& pid);
bool is_own_backend(const files::Session* session, int pid);
size_t own_backends(const files::Session* session);

// The requests sent to servers by this process so far (prepares and statements), each one round
// trip: what the tests count a keystroke's cost in.
uint64_t round_trips();

// "name" quoted as an identifier, its quotes doubled; 'text' as a literal.
std::string quoted(const std::string& name);
std::string literal(const std::string& text);

}  // namespace talvex::pgstore
