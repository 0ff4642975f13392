// A SQLite VFS for fault tests: it wraps the default (unix) VFS, counts the writes, syncs and
// truncations made through it and, when armed, makes the N-th of one kind fail with a chosen
// result, as a full disk or a failing device would. While it exists it is the default VFS, so
// every connection the layer opens goes through it with no change to the layer; its destructor
// makes the real VFS the default again. Open no connection across its lifetime boundaries.
//
// Syncs are counted but not passed on: these tests cut no power, so an fsync would only make
// the many runs slow.
#pragma once
#include <sqlite3.h>

#include "tests/support/shim_vfs.h"

namespace talvex::files::testing {

enum class FaultCall { WRITE, SYNC, TRUNCATE };

class FaultVfs {
 public:
  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // Zeroes the counts and disarms.
  void reset();
  // From now on, the nth call of this kind (1 = the next one) fails with rc and sets errno as
  // the unix VFS leaves it for that failure. persistent: every later call of the kind fails too
  // (a disk that stays full).
  void arm(FaultCall call, int nth, int rc, bool persistent);
  void disarm() { armed_ = false; }
  // Calls of the kind since the last reset.
  int calls(FaultCall call) const { return counts_[static_cast<int>(call)]; }
  // Whether an armed fault has failed a call since it was armed.
  bool fired() const { return fired_; }

  // The wrapped VFS.
  sqlite3_vfs* real() const { return shim_.real(); }
  // Counts the call and answers whether it is to fail (with the result in rc).
  bool fails(FaultCall call, int& rc);

 private:
  ShimVfs shim_;
  int counts_[3] = {};
  bool armed_ = false;
  bool fired_ = false;
  bool persistent_ = false;
  FaultCall call_ = FaultCall::WRITE;
  int nth_ = 0;
  int rc_ = SQLITE_OK;
};

}  // namespace talvex::files::testing
