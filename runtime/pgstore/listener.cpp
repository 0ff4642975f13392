#include "runtime/pgstore/listener.h"

#include <poll.h>

#include <cstring>

#include "runtime/pgstore/connection.h"
#include "runtime/pgstore/server.h"

namespace talvex::pgstore {
namespace {

// A lost listener tries again after this; a connection that takes longer than the layer's
// connect timeout is given up and tried again.
constexpr auto kRetry = std::chrono::seconds(2);
constexpr auto kConnectDeadline = std::chrono::seconds(10);

// Whether the socket is ready for events now, without waiting.
bool ready(int fd, short events) {
  pollfd p{fd, events, 0};
  return fd >= 0 && poll(&p, 1, 0) > 0;
}

}  // namespace

Listener::~Listener() {
  forget_backend(&session_, pid_);
  if (conn_) PQfinish(conn_);
}

void Listener::file_connected() {
  if (state_ != State::NONE) return;
  conn_ = open_connection(conninfo_, true);
  if (!listen()) lose();
}

void Listener::file_ended() {
  if (state_ == State::NONE || own_backends(&session_) > (pid_ ? 1u : 0u)) return;
  forget_backend(&session_, pid_);
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  state_ = State::NONE;
  // What is written until a file connects again is not heard: every file counts as written then.
  everything_ = true;
  ++all_;
}

// One round trip on a connection just made: the LISTEN, answered at once.
bool Listener::listen() {
  if (PQstatus(conn_) != CONNECTION_OK) return false;
  quiet(conn_);
  Result r(PQexec(conn_, ("LISTEN " + quoted(kChannel)).c_str()));
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return false;
  state_ = State::LISTENING;
  pid_ = PQbackendPID(conn_);
  own_backend(&session_, pid_);
  return true;
}

void Listener::lose() {
  forget_backend(&session_, pid_);
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  state_ = State::LOST;
  next_try_ = Clock::now() + kRetry;
}

// Takes the connecting as far as the socket allows without waiting; once made and listening,
// every file counts as written, since what was written while none listened is not known.
void Listener::go_on_connecting() {
  for (;;) {
    PostgresPollingStatusType status = PQconnectPoll(conn_);
    if (status == PGRES_POLLING_FAILED) return lose();
    if (status == PGRES_POLLING_OK) {
      if (!listen()) return lose();
      everything_ = true;
      ++all_;
      return;
    }
    bool reading = status == PGRES_POLLING_READING;
    if (!ready(PQsocket(conn_), reading ? POLLIN : POLLOUT)) {
      reading_ = reading;
      if (Clock::now() >= next_try_) lose();
      return;
    }
  }
}

int Listener::fd() {
  if (state_ == State::LISTENING || (state_ == State::CONNECTING && reading_)) return PQsocket(conn_);
  return -1;
}

void Listener::name(const std::string& file) {
  ++counts_[file];
  heard_.insert(file);
}

std::set<std::string> Listener::drain() {
  if (state_ == State::LOST && Clock::now() >= next_try_) {
    conn_ = open_connection(conninfo_, false);
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) {
      lose();
    } else {
      state_ = State::CONNECTING;
      reading_ = false;
      next_try_ = Clock::now() + kConnectDeadline;
    }
  }
  if (state_ == State::CONNECTING) go_on_connecting();
  if (state_ == State::LISTENING) {
    if (!PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK) {
      lose();
    } else {
      while (PGnotify* n = PQnotifies(conn_)) {
        if (std::strcmp(n->relname, kChannel) == 0 && !is_own_backend(&session_, n->be_pid)) name(n->extra);
        PQfreemem(n);
      }
    }
  }
  std::set<std::string> out;
  if (everything_) out.insert(shared_files().begin(), shared_files().end());
  else out.swap(heard_);
  heard_.clear();
  everything_ = false;
  return out;
}

uint64_t Listener::generation(const std::string& file) const {
  auto it = counts_.find(file);
  return all_ + (it == counts_.end() ? 0 : it->second);
}

}  // namespace talvex::pgstore
