// A throwaway PostgreSQL cluster for the tests of the server store: initdb in a temporary
// directory, the server listening on a free port of 127.0.0.1 only (its socket in that directory),
// started on first use and stopped when the test program ends. Run as root, the server and initdb
// (which refuses root) run as nobody. Tests skip where PostgreSQL is not installed. A test of
// failures makes a cluster of its own (own()), which it may crash and start again, and a
// standby of it streaming every commit (standby()), which it may promote.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace talvex::testing {

class PgCluster {
 public:
  struct Options {
    bool fsync = false;               // commits synced to disk (the benchmarks' durable writes)
    bool synchronous_commit = false;  // a commit waits for its WAL (and for a synchronous standby)
  };

  // The cluster of this test program, started on the first call; nullptr when PostgreSQL is not
  // installed (why() says so). Throws std::runtime_error when it is installed and will not start.
  static PgCluster* shared();
  static const std::string& why();
  // A cluster of the caller's own, started; nullptr when PostgreSQL is not installed.
  static std::unique_ptr<PgCluster> own(Options options);

  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // "host=127.0.0.1 port=N user=talvex dbname=postgres": a connection to the cluster's own
  // database; with another name, to that database.
  std::string conninfo(const std::string& dbname = "postgres") const;
  // A new, empty database for one test (talvex_1, talvex_2, ...), its conninfo.
  std::string fresh_database();
  int port() const { return port_; }
  // Runs one statement on a database; "" on success, else the server's message.
  static std::string exec(const std::string& conninfo, const std::string& sql);
  // The first column of the first row of a query on a database, "" when there is none.
  static std::string value(const std::string& conninfo, const std::string& sql);

  // A standby of this cluster: pg_basebackup -R of it into a directory of its own, started on
  // another free port of 127.0.0.1, streaming; from then on this cluster acknowledges a commit
  // only once the standby has it (synchronous_standby_names). Returns once the standby is
  // synchronous.
  std::unique_ptr<PgCluster> standby();
  // The server ended at once, as a crash: SIGQUIT to the postmaster (pg_ctl stop -m immediate),
  // waited for. The directory stays.
  void crash();
  // The server started again on its port, after crash().
  void restart();
  // A standby made the primary (pg_promote()); returns once it is out of recovery.
  void promote();
  // A conninfo of the cluster (as conninfo() or fresh_database() give) as another user.
  static std::string as_user(const std::string& conninfo, const std::string& user);
  // From now on the role logs in over TCP only with its password (a line of pg_hba.conf before
  // the cluster's trust, the configuration reloaded and waited for); the others as before.
  void require_password(const std::string& role);

 private:
  PgCluster(std::string bin, std::string dir, Options options);
  static std::unique_ptr<PgCluster> make(Options options);
  void init();
  bool start(int port);
  void stop();
  void wait_for(const std::string& sql, const std::string& want) const;

  std::string bin_, dir_;
  Options options_;
  int port_ = 0;
  int pid_ = -1;
  int databases_ = 0;
};

}  // namespace talvex::testing

// In a test body: the shared cluster as `name`, or the test skipped where PostgreSQL is missing.
#define TALVEX_PG_CLUSTER(name)                                      \
  ::talvex::testing::PgCluster* name = ::talvex::testing::PgCluster::shared(); \
  if (!name) GTEST_SKIP() << ::talvex::testing::PgCluster::why()
