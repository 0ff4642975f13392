// The fault VFS: the wrapping VFS with its writes, syncs and truncations asking the FaultVfs
// first whether they are to fail.
#include "tests/support/fault_vfs.h"

#include <cerrno>

namespace talvex::files::testing {
namespace {

// What the unix VFS leaves in errno for each failure, which the layer may read through
// sqlite3_system_errno.
int errno_of(int rc) { return (rc & 0xFF) == SQLITE_FULL ? ENOSPC : EIO; }

bool injected(sqlite3_file* f, FaultCall call, int& rc) {
  if (!owner_of<FaultVfs>(f)->fails(call, rc)) return false;
  errno = errno_of(rc);
  return true;
}

int fault_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  int rc;
  return injected(f, FaultCall::WRITE, rc) ? rc : real_methods(f)->xWrite(real_of(f), buf, n, off);
}
int fault_truncate(sqlite3_file* f, sqlite3_int64 size) {
  int rc;
  return injected(f, FaultCall::TRUNCATE, rc) ? rc : real_methods(f)->xTruncate(real_of(f), size);
}
int fault_sync(sqlite3_file* f, int) {
  int rc;
  return injected(f, FaultCall::SYNC, rc) ? rc : SQLITE_OK;
}

}  // namespace

FaultVfs::FaultVfs() : shim_("talvex-fault", this) {
  shim_.methods().xWrite = fault_write;
  shim_.methods().xTruncate = fault_truncate;
  shim_.methods().xSync = fault_sync;
}

FaultVfs::~FaultVfs() = default;

void FaultVfs::reset() {
  for (int& c : counts_) c = 0;
  armed_ = fired_ = false;
}

void FaultVfs::arm(FaultCall call, int nth, int rc, bool persistent) {
  armed_ = true;
  fired_ = false;
  persistent_ = persistent;
  call_ = call;
  nth_ = calls(call) + nth;
  rc_ = rc;
}

bool FaultVfs::fails(FaultCall call, int& rc) {
  int n = ++counts_[static_cast<int>(call)];
  if (!armed_ || call != call_ || n < nth_ || (n > nth_ && !persistent_)) return false;
  fired_ = true;
  rc = rc_;
  return true;
}

}  // namespace talvex::files::testing
