// The fault VFS: every file it opens is the real VFS's file behind a small wrapper whose methods
// pass each call on, after asking the FaultVfs whether a write, sync or truncation is to fail.
#include "tests/runtime/fault_vfs.h"

#include <cerrno>
#include <stdexcept>

namespace talvex::files::testing {
namespace {

// A file of the shim: its own header, then the real VFS's file in the same allocation.
struct ShimFile {
  // Must stay the first member: SQLite knows the file only as a sqlite3_file pointer, and shim()
  // casts that pointer back to the whole struct.
  sqlite3_file base;
  FaultVfs* faults;
  // The real file starts right behind this header, in the room the constructor adds to szOsFile.
  // With 64-bit pointers the header is two pointers, so the real file lies at offset 16.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return shim(f)->real(); }
const sqlite3_io_methods* io(sqlite3_file* f) { return real(f)->pMethods; }
FaultVfs* faults_of(sqlite3_vfs* vfs) { return static_cast<FaultVfs*>(vfs->pAppData); }
sqlite3_vfs* real_vfs(sqlite3_vfs* vfs) { return faults_of(vfs)->real(); }

// What the unix VFS leaves in errno for each failure, which the layer may read through
// sqlite3_system_errno.
int errno_of(int rc) { return (rc & 0xFF) == SQLITE_FULL ? ENOSPC : EIO; }

// Counts the call through fails() and, when it is to fail, sets rc and errno. On false rc is left
// untouched, so callers may read it only after true, and must then carry out the call themselves.
bool injected(sqlite3_file* f, FaultCall call, int& rc) {
  if (!shim(f)->faults->fails(call, rc)) return false;
  // Extended codes keep the primary code in the low byte: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xFF is 10, SQLITE_IOERR, which gives EIO. SQLITE_FULL gives ENOSPC.
  errno = errno_of(rc);
  return true;
}

int shim_close(sqlite3_file* f) {
  int rc = io(f)->xClose(real(f));
  f->pMethods = nullptr;
  return rc;
}
int shim_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return io(f)->xRead(real(f), buf, n, off); }
// A failed write never reaches the real file, so it leaves no bytes behind, not even part of them.
int shim_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  int rc;
  return injected(f, FaultCall::WRITE, rc) ? rc : io(f)->xWrite(real(f), buf, n, off);
}
int shim_truncate(sqlite3_file* f, sqlite3_int64 size) {
  int rc;
  return injected(f, FaultCall::TRUNCATE, rc) ? rc : io(f)->xTruncate(real(f), size);
}
// A sync that is not failed reports success without calling the real xSync. It is still counted,
// and what was written stays visible to other connections through the operating system's cache.
int shim_sync(sqlite3_file* f, int) {
  int rc;
  return injected(f, FaultCall::SYNC, rc) ? rc : SQLITE_OK;
}
int shim_file_size(sqlite3_file* f, sqlite3_int64* size) { return io(f)->xFileSize(real(f), size); }
int shim_lock(sqlite3_file* f, int level) { return io(f)->xLock(real(f), level); }
int shim_unlock(sqlite3_file* f, int level) { return io(f)->xUnlock(real(f), level); }
int shim_check_lock(sqlite3_file* f, int* out) { return io(f)->xCheckReservedLock(real(f), out); }
int shim_control(sqlite3_file* f, int op, void* arg) { return io(f)->xFileControl(real(f), op, arg); }
int shim_sector_size(sqlite3_file* f) { return io(f)->xSectorSize(real(f)); }
int shim_device(sqlite3_file* f) { return io(f)->xDeviceCharacteristics(real(f)); }
// Stores into the mapped WAL index go through the returned pointer, not through xWrite, so they
// are neither counted nor failed.
int shim_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  return io(f)->xShmMap(real(f), region, size, extend, p);
}
int shim_shm_lock(sqlite3_file* f, int offset, int n, int flags) { return io(f)->xShmLock(real(f), offset, n, flags); }
void shim_shm_barrier(sqlite3_file* f) { io(f)->xShmBarrier(real(f)); }
int shim_shm_unmap(sqlite3_file* f, int del) { return io(f)->xShmUnmap(real(f), del); }
int shim_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p) { return io(f)->xFetch(real(f), off, n, p); }
int shim_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return io(f)->xUnfetch(real(f), off, p); }

const sqlite3_io_methods shim_methods = {
    3,           shim_close,       shim_read,      shim_write,       shim_truncate,    shim_sync,
    shim_file_size, shim_lock,     shim_unlock,    shim_check_lock,  shim_control,     shim_sector_size,
    shim_device, shim_shm_map,     shim_shm_lock,  shim_shm_barrier, shim_shm_unmap,   shim_fetch,
    shim_unfetch,
};

int shim_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  ShimFile* s = shim(f);
  s->faults = faults_of(vfs);
  // The real VFS is passed its own pointer, not the shim's, because it may read its own pAppData,
  // which in the shim holds the FaultVfs. The other VFS methods below do the same.
  int rc = real_vfs(vfs)->xOpen(real_vfs(vfs), name, s->real(), flags, out_flags);
  // SQLite calls xClose only on a file whose pMethods is set, so a failed open leaves it null.
  f->pMethods = s->real()->pMethods ? &shim_methods : nullptr;
  return rc;
}
// Deletions, such as that of a rollback journal, pass straight through; they are not among the
// calls that can be made to fail.
int shim_delete(sqlite3_vfs* vfs, const char* name, int sync) { return real_vfs(vfs)->xDelete(real_vfs(vfs), name, sync); }
int shim_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return real_vfs(vfs)->xAccess(real_vfs(vfs), name, flags, out);
}
int shim_full_pathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return real_vfs(vfs)->xFullPathname(real_vfs(vfs), name, n, out);
}
void* shim_dl_open(sqlite3_vfs* vfs, const char* name) { return real_vfs(vfs)->xDlOpen(real_vfs(vfs), name); }
void shim_dl_error(sqlite3_vfs* vfs, int n, char* out) { real_vfs(vfs)->xDlError(real_vfs(vfs), n, out); }
void (*shim_dl_sym(sqlite3_vfs* vfs, void* h, const char* sym))(void) { return real_vfs(vfs)->xDlSym(real_vfs(vfs), h, sym); }
void shim_dl_close(sqlite3_vfs* vfs, void* h) { real_vfs(vfs)->xDlClose(real_vfs(vfs), h); }
int shim_randomness(sqlite3_vfs* vfs, int n, char* out) { return real_vfs(vfs)->xRandomness(real_vfs(vfs), n, out); }
int shim_sleep(sqlite3_vfs* vfs, int us) { return real_vfs(vfs)->xSleep(real_vfs(vfs), us); }
int shim_current_time(sqlite3_vfs* vfs, double* t) { return real_vfs(vfs)->xCurrentTime(real_vfs(vfs), t); }
int shim_last_error(sqlite3_vfs* vfs, int n, char* out) { return real_vfs(vfs)->xGetLastError(real_vfs(vfs), n, out); }
int shim_current_time64(sqlite3_vfs* vfs, sqlite3_int64* t) {
  return real_vfs(vfs)->xCurrentTimeInt64(real_vfs(vfs), t);
}

}  // namespace

FaultVfs::FaultVfs() {
  // Must come before the shim is registered: afterwards the default VFS would be the shim itself,
  // and each call would pass to itself without end.
  real_ = sqlite3_vfs_find(nullptr);
  // xCurrentTimeInt64, which the shim passes on, exists only from version 2 of the VFS structure.
  if (!real_ || real_->iVersion < 2) throw std::runtime_error("no default VFS of version 2 or later");
  shim_.iVersion = 2;
  // SQLite allocates this many bytes for each file it opens, so the header and the real VFS's file
  // must both fit.
  shim_.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_->szOsFile;
  shim_.mxPathname = real_->mxPathname;
  shim_.zName = "talvex-fault";
  // The shim's functions find this object through the pointer, so it must stay at the same address
  // while registered.
  shim_.pAppData = this;
  shim_.xOpen = shim_open;
  shim_.xDelete = shim_delete;
  shim_.xAccess = shim_access;
  shim_.xFullPathname = shim_full_pathname;
  shim_.xDlOpen = shim_dl_open;
  shim_.xDlError = shim_dl_error;
  shim_.xDlSym = shim_dl_sym;
  shim_.xDlClose = shim_dl_close;
  shim_.xRandomness = shim_randomness;
  shim_.xSleep = shim_sleep;
  shim_.xCurrentTime = shim_current_time;
  shim_.xGetLastError = shim_last_error;
  shim_.xCurrentTimeInt64 = shim_current_time64;
  // The 1 makes the shim the default, so connections that name no VFS go through it.
  sqlite3_vfs_register(&shim_, 1);
}

// Connections opened through the shim must be closed by now, since their files point to this
// object and its VFS structure.
FaultVfs::~FaultVfs() {
  sqlite3_vfs_register(real_, 1);
  sqlite3_vfs_unregister(&shim_);
}

// Clears the counts and disarms, so that calls made from here on are counted from 1.
void FaultVfs::reset() {
  for (int& c : counts_) c = 0;
  armed_ = fired_ = false;
}

void FaultVfs::arm(FaultCall call, int nth, int rc, bool persistent) {
  armed_ = true;
  fired_ = false;
  persistent_ = persistent;
  call_ = call;
  // nth counts from this moment, starting at 1, while the counters run on from the last reset:
  // with 12 writes already made, nth 3 gives 15.
  nth_ = calls(call) + nth;
  rc_ = rc;
}

// Each call is counted, armed or not, which is how a run without faults tells how many calls there
// are to fail.
bool FaultVfs::fails(FaultCall call, int& rc) {
  int n = ++counts_[static_cast<int>(call)];
  // With nth_ 15, a single fault hits call 15 alone, a persistent one call 15 and all later calls
  // of the same kind. Other kinds go through in both cases.
  if (!armed_ || call != call_ || n < nth_ || (n > nth_ && !persistent_)) return false;
  fired_ = true;
  rc = rc_;
  return true;
}

}  // namespace talvex::files::testing
