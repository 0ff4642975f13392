// What the session hears of the writes other positions make to the files of a shared store: the
// server pushes a word on every committed write, over a connection that only listens. A screen
// waits on the descriptor beside the keyboard and reads the counts of the files it shows; the
// local store has none (Session::changes() is null), so nothing of this runs without a server.
#pragma once
#include <cstdint>
#include <set>
#include <string>

namespace talvex::files {

class Changes {
 public:
  virtual ~Changes() = default;

  // The descriptor that becomes readable when the server has told something, -1 while there is
  // none (the listener is being connected again): then drain is to be called again within a
  // second or so, which goes on with the connecting.
  virtual int fd() = 0;
  // Takes what the server has told, without waiting for more and without sending a query; goes
  // on connecting a lost listener. The names of the files written at other positions since the
  // last drain; after the listener was lost and connected again, every file (what was written
  // meanwhile is not known).
  virtual std::set<std::string> drain() = 0;
  // How many times the file has been named by drains so far (a connection lost and taken up
  // again names every file): a screen keeps the count it last showed and compares, so that two
  // screens over one file both learn of a write whichever of them drained it.
  virtual uint64_t generation(const std::string& file) const = 0;
};

}  // namespace talvex::files
