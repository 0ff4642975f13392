// The session's ear on the server: one connection that only LISTENs on the channel the shared
// tables' trigger notifies ('talvex', the table's name as payload), read without blocking. It is
// connected beside the first shared file's connection, counts per file what the server tells,
// leaves out what this session's own connections wrote (their back ends' pids), and after a lost
// connection connects again without blocking the screen, then names every file once.
#pragma once
#include <libpq-fe.h>

#include <chrono>
#include <map>
#include <set>
#include <string>

#include "runtime/files/changes.h"
#include "runtime/files/error.h"

namespace talvex::pgstore {

// The channel every shared table's trigger notifies.
inline constexpr const char* kChannel = "talvex";

class Listener final : public files::Changes {
 public:
  Listener(std::string conninfo, const files::Session& session) : conninfo_(std::move(conninfo)), session_(session) {}
  ~Listener() override;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int fd() override;
  std::set<std::string> drain() override;
  uint64_t generation(const std::string& file) const override;

  // A connection of this session's files has connected (its back end noted among the session's
  // own, connection.h, whose notifications are this session's own writing, which the screens
  // have shown already): the listener connects with the first (waiting, as the file's did).
  void file_connected();
  // One has ended; with the last of them the listener disconnects too, so that a session whose
  // files are all closed holds no connection (a pack counts the connected).
  void file_ended();

 private:
  using Clock = std::chrono::steady_clock;
  enum class State { NONE, CONNECTING, LISTENING, LOST };

  bool listen();
  void lose();
  void go_on_connecting();
  void name(const std::string& file);

  std::string conninfo_;
  const files::Session& session_;
  PGconn* conn_ = nullptr;
  int pid_ = 0;  // its back end, counted among the session's own while listening
  State state_ = State::NONE;
  Clock::time_point next_try_{};  // a lost listener's next connection, or a connecting one's deadline
  std::map<std::string, uint64_t, std::less<>> counts_;
  uint64_t all_ = 0;  // times every file was named at once
  std::set<std::string> heard_;  // named since the last drain
  bool everything_ = false;      // every file since the last drain
  bool reading_ = false;         // a connecting listener waits to read, not to write
};

}  // namespace talvex::pgstore
