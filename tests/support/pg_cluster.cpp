#include "tests/support/pg_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/command.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto kStartDeadline = std::chrono::seconds(60);
constexpr auto kStopDeadline = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(20);

std::string& reason() {
  static std::string text;
  return text;
}

// The newest installed server's bin directory, "" when there is none.
std::string server_bin() {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
    if (fs::exists(e.path() / "bin" / "postgres") && fs::exists(e.path() / "bin" / "initdb")) found.push_back(e.path() / "bin");
  if (found.empty()) return {};
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return std::stoi(a.parent_path().filename()) < std::stoi(b.parent_path().filename());
  });
  return found.back();
}

// A port of 127.0.0.1 free at this moment (the kernel's choice of an ephemeral one).
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  if (port == 0) throw std::runtime_error("no free port on 127.0.0.1");
  return port;
}

// The command as the unprivileged user when run as root (initdb refuses root). The server ends
// at once (SIGQUIT) should the test program die without stopping it; under root the signal is set
// by setpriv after it has changed the user, which would clear one set before.
std::vector<std::string> as_server_user(std::vector<std::string> argv) {
  if (::geteuid() != 0) return argv;
  std::vector<std::string> out{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--pdeathsig=SIGQUIT", "--"};
  out.insert(out.end(), argv.begin(), argv.end());
  return out;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The clusters a killed test program left behind: directories of ours older than any start takes
// whose server is not running (no postmaster.pid, or one naming no live process).
void remove_stale_clusters() {
  std::error_code ec;
  auto now = fs::file_time_type::clock::now();
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    if (e.path().filename().string().rfind("talvex-pg-", 0) != 0) continue;
    auto age = now - fs::last_write_time(e.path(), ec);
    if (ec || age < std::chrono::minutes(10)) continue;
    std::ifstream pid_file(e.path() / "data" / "postmaster.pid");
    pid_t pid = 0;
    if (pid_file >> pid && pid > 0 && ::kill(pid, 0) == 0) continue;
    fs::remove_all(e.path(), ec);
  }
}

// A new directory for a cluster, handed to the server's user when run as root.
std::string cluster_directory() {
  std::string tmpl = (fs::temp_directory_path() / "talvex-pg-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  if (::geteuid() == 0) {
    passwd* pw = ::getpwnam("nobody");
    if (!pw || ::chown(tmpl.c_str(), pw->pw_uid, pw->pw_gid) != 0)
      throw std::runtime_error("cannot hand " + tmpl + " to nobody");
  }
  return tmpl;
}

}  // namespace

const std::string& PgCluster::why() { return reason(); }

std::unique_ptr<PgCluster> PgCluster::make(Options options) {
  std::string bin = server_bin();
  if (bin.empty()) {
    reason() = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/postgres): apt-get install postgresql";
    return nullptr;
  }
  remove_stale_clusters();
  std::unique_ptr<PgCluster> c(new PgCluster(bin, cluster_directory(), options));
  c->init();
  for (int attempt = 0; attempt < 3; ++attempt)  // another program may take the port first
    if (c->start(0)) return c;
  throw std::runtime_error("the test cluster did not start:\n" + read_all(fs::path(c->dir_) / "server.log"));
}

PgCluster* PgCluster::shared() {
  static std::unique_ptr<PgCluster> cluster = make(Options());
  return cluster.get();
}

std::unique_ptr<PgCluster> PgCluster::own(Options options) { return make(options); }

PgCluster::PgCluster(std::string bin, std::string dir, Options options)
    : bin_(std::move(bin)), dir_(std::move(dir)), options_(options) {}

PgCluster::~PgCluster() {
  stop();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void PgCluster::init() {
  // No fsync: a throwaway cluster never outlives its test program. Small WAL segments, since
  // a standby copies them and removing large files is slow on a disk that discards.
  CommandResult r = run_command(as_server_user(
      {bin_ + "/initdb", "-D", dir_ + "/data", "-U", "talvex", "--auth=trust", "-E", "UTF8", "--locale=C", "-N", "--wal-segsize=1"}));
  if (r.status != 0) throw std::runtime_error("initdb failed:\n" + r.out + r.err);
}

// Starts the server on port (a free one when 0) and waits until it takes connections (or has
// ended).
bool PgCluster::start(int port) {
  port_ = port ? port : free_port();
  std::vector<std::string> argv = as_server_user(
      {bin_ + "/postgres", "-D", dir_ + "/data", "-p", std::to_string(port_), "-c", "listen_addresses=127.0.0.1",
       "-c", "unix_socket_directories=" + dir_, "-c", "max_connections=200"});
  if (!options_.fsync) argv.insert(argv.end(), {"-c", "fsync=off", "-c", "full_page_writes=off"});
  if (!options_.synchronous_commit) argv.insert(argv.end(), {"-c", "synchronous_commit=off"});
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::string log = dir_ + "/server.log";
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  pid_ = pid;
  std::string info = conninfo() + " connect_timeout=2";
  auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    if (PQping(info.c_str()) == PQPING_OK) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // ended: the port was taken, or worse
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  stop();
  return false;
}

// A fast shutdown (SIGINT), waited for; SIGKILL past the deadline.
void PgCluster::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGINT);
  auto deadline = std::chrono::steady_clock::now() + kStopDeadline;
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kPoll);
  }
  pid_ = -1;
}

std::string PgCluster::conninfo(const std::string& dbname) const {
  return "host=127.0.0.1 port=" + std::to_string(port_) + " user=talvex dbname=" + dbname;
}

std::string PgCluster::exec(const std::string& conninfo, const std::string& sql) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  PGresult* r = PQstatus(c) == CONNECTION_OK ? PQexec(c, sql.c_str()) : nullptr;
  ExecStatusType status = PQresultStatus(r);
  std::string err = r && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) ? "" : PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  return err;
}

std::string PgCluster::value(const std::string& conninfo, const std::string& sql) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  PGresult* r = PQstatus(c) == CONNECTION_OK ? PQexec(c, sql.c_str()) : nullptr;
  std::string out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  PQfinish(c);
  return out;
}

// Polls until the query's value is want; throws past the deadline.
void PgCluster::wait_for(const std::string& sql, const std::string& want) const {
  auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  while (value(conninfo() + " connect_timeout=2", sql) != want) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("waited in vain for " + sql + " to be " + want + ":\n" + read_all(fs::path(dir_) / "server.log"));
    std::this_thread::sleep_for(kPoll);
  }
}

std::string PgCluster::as_user(const std::string& conninfo, const std::string& user) {
  std::string out = conninfo;
  size_t at = out.find("user=talvex");
  if (at == std::string::npos) throw std::runtime_error("no user=talvex in " + conninfo);
  return out.replace(at, 11, "user=" + user);
}

void PgCluster::require_password(const std::string& role) {
  std::string hba = dir_ + "/data/pg_hba.conf", text;
  {
    std::ifstream in(hba);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  std::ofstream(hba, std::ios::trunc) << "host all " << role << " 127.0.0.1/32 scram-sha-256\n" << text;
  std::string err = exec(conninfo(), "SELECT pg_reload_conf()");
  if (!err.empty()) throw std::runtime_error("pg_reload_conf failed: " + err);
  // The reload is a signal: wait until the role without a password is turned away.
  std::string info = as_user(conninfo(), role) + " password=";
  auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
  for (;;) {
    PGconn* c = PQconnectdb(info.c_str());
    bool refused = PQstatus(c) != CONNECTION_OK;
    PQfinish(c);
    if (refused) return;
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("pg_hba.conf was not reloaded");
    std::this_thread::sleep_for(kPoll);
  }
}

std::unique_ptr<PgCluster> PgCluster::standby() {
  std::unique_ptr<PgCluster> s(new PgCluster(bin_, cluster_directory(), options_));
  CommandResult r = run_command(as_server_user({bin_ + "/pg_basebackup", "-h", "127.0.0.1", "-p", std::to_string(port_),
                                                "-U", "talvex", "-D", s->dir_ + "/data", "-R", "-X", "stream", "--no-sync",
                                                "-c", "fast"}));
  if (r.status != 0) throw std::runtime_error("pg_basebackup failed:\n" + r.out + r.err);
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) started = s->start(0);
  if (!started) throw std::runtime_error("the standby did not start:\n" + read_all(fs::path(s->dir_) / "server.log"));
  // Set after the copy, so that the standby, once promoted, waits for no standby of its own.
  std::string err = exec(conninfo(), "ALTER SYSTEM SET synchronous_standby_names = '*'");
  if (err.empty()) err = exec(conninfo(), "SELECT pg_reload_conf()");
  if (!err.empty()) throw std::runtime_error("synchronous_standby_names: " + err);
  wait_for("SELECT string_agg(sync_state, ',') FROM pg_stat_replication WHERE state = 'streaming'", "sync");
  return s;
}

void PgCluster::crash() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGQUIT);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

void PgCluster::restart() {
  if (!start(port_)) throw std::runtime_error("the cluster did not start again:\n" + read_all(fs::path(dir_) / "server.log"));
}

void PgCluster::promote() {
  std::string err = exec(conninfo(), "SELECT pg_promote()");
  if (!err.empty()) throw std::runtime_error("pg_promote: " + err);
  wait_for("SELECT pg_is_in_recovery()", "f");
}

std::string PgCluster::fresh_database() {
  std::string name = "talvex_" + std::to_string(++databases_);
  std::string err = exec(conninfo(), "CREATE DATABASE " + name);
  if (!err.empty()) throw std::runtime_error("CREATE DATABASE failed: " + err);
  return conninfo(name);
}

}  // namespace talvex::testing
