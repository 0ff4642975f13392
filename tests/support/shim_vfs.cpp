// The wrapping VFS: every method passes its call on to the real VFS or to the real file.
#include "tests/support/shim_vfs.h"

#include <stdexcept>

namespace talvex::files::testing {
namespace {

sqlite3_file* real(sqlite3_file* f) { return real_of(f); }
// The methods below need both helpers: io(f) finds the real file's method table, and real(f) is
// the object to hand it, since those methods expect their own file structure and not the
// wrapper's.
const sqlite3_io_methods* io(sqlite3_file* f) { return real_methods(f); }

// Result codes go back unchanged. SQLite depends on them, for instance to tell a short read at the
// end of a file from a real I/O error.
int pass_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return io(f)->xRead(real(f), buf, n, off); }
int pass_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  return io(f)->xWrite(real(f), buf, n, off);
}
int pass_truncate(sqlite3_file* f, sqlite3_int64 size) { return io(f)->xTruncate(real(f), size); }
int pass_sync(sqlite3_file* f, int flags) { return io(f)->xSync(real(f), flags); }
int pass_file_size(sqlite3_file* f, sqlite3_int64* size) { return io(f)->xFileSize(real(f), size); }
int pass_lock(sqlite3_file* f, int level) { return io(f)->xLock(real(f), level); }
int pass_unlock(sqlite3_file* f, int level) { return io(f)->xUnlock(real(f), level); }
int pass_check_lock(sqlite3_file* f, int* out) { return io(f)->xCheckReservedLock(real(f), out); }
int pass_control(sqlite3_file* f, int op, void* arg) { return io(f)->xFileControl(real(f), op, arg); }
int pass_sector_size(sqlite3_file* f) { return io(f)->xSectorSize(real(f)); }
int pass_device(sqlite3_file* f) { return io(f)->xDeviceCharacteristics(real(f)); }
// The four shared-memory methods are what version 2 adds to the file methods; SQLite needs them
// for a database in WAL mode.
int pass_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  return io(f)->xShmMap(real(f), region, size, extend, p);
}
int pass_shm_lock(sqlite3_file* f, int offset, int n, int flags) { return io(f)->xShmLock(real(f), offset, n, flags); }
void pass_shm_barrier(sqlite3_file* f) { io(f)->xShmBarrier(real(f)); }
int pass_shm_unmap(sqlite3_file* f, int del) { return io(f)->xShmUnmap(real(f), del); }

// The real VFS is passed as its own first argument, because its methods may read their own fields
// through that pointer.
int pass_delete(sqlite3_vfs* vfs, const char* name, int sync) { return real_vfs(vfs)->xDelete(real_vfs(vfs), name, sync); }
int pass_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return real_vfs(vfs)->xAccess(real_vfs(vfs), name, flags, out);
}
int pass_full_pathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return real_vfs(vfs)->xFullPathname(real_vfs(vfs), name, n, out);
}
void* pass_dl_open(sqlite3_vfs* vfs, const char* name) { return real_vfs(vfs)->xDlOpen(real_vfs(vfs), name); }
void pass_dl_error(sqlite3_vfs* vfs, int n, char* out) { real_vfs(vfs)->xDlError(real_vfs(vfs), n, out); }
// A function that takes the VFS, a library handle and a symbol name, and returns a pointer to a
// function of type void(void), the form SQLite declares for xDlSym.
void (*pass_dl_sym(sqlite3_vfs* vfs, void* h, const char* sym))(void) { return real_vfs(vfs)->xDlSym(real_vfs(vfs), h, sym); }
void pass_dl_close(sqlite3_vfs* vfs, void* h) { real_vfs(vfs)->xDlClose(real_vfs(vfs), h); }
int pass_randomness(sqlite3_vfs* vfs, int n, char* out) { return real_vfs(vfs)->xRandomness(real_vfs(vfs), n, out); }
int pass_sleep(sqlite3_vfs* vfs, int us) { return real_vfs(vfs)->xSleep(real_vfs(vfs), us); }
int pass_current_time(sqlite3_vfs* vfs, double* t) { return real_vfs(vfs)->xCurrentTime(real_vfs(vfs), t); }
int pass_last_error(sqlite3_vfs* vfs, int n, char* out) { return real_vfs(vfs)->xGetLastError(real_vfs(vfs), n, out); }
int pass_current_time64(sqlite3_vfs* vfs, sqlite3_int64* t) {
  return real_vfs(vfs)->xCurrentTimeInt64(real_vfs(vfs), t);
}

}  // namespace

// SQLite hands over bare memory of szOsFile bytes for f, so the wrapper's fields are set here
// before any other method can read them.
int shim_pass_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  ShimFile* s = shim_of(f);
  s->vfs = wrapper_of(vfs);
  s->state = nullptr;
  int rc = real_vfs(vfs)->xOpen(real_vfs(vfs), name, s->real(), flags, out_flags);
  // SQLite calls xClose only on a file whose pMethods is set, so a failed open leaves it null.
  f->pMethods = s->real()->pMethods ? &s->vfs->methods() : nullptr;
  return rc;
}

// The real file is closed first, while its methods can still be reached; clearing pMethods then
// marks f as not open. An error from the real close is returned, but f counts as closed all the
// same.
int shim_pass_close(sqlite3_file* f) {
  int rc = io(f)->xClose(real(f));
  f->pMethods = nullptr;
  return rc;
}

// The files' methods are of version 2, without xFetch: SQLite then never maps a file through
// them, so every read of a database passes here.
ShimVfs::ShimVfs(const char* name, void* owner) : owner_(owner) {
  // Looks up the default VFS before this one is registered; afterwards the same call would find
  // the wrapper itself. Version 2 is the least that has xCurrentTimeInt64, which
  // pass_current_time64 calls.
  real_ = sqlite3_vfs_find(nullptr);
  if (!real_ || real_->iVersion < 2) throw std::runtime_error("no default VFS of version 2 or later");
  // SQLite allocates szOsFile bytes for each open file, so the size covers a ShimFile and the real
  // VFS's own file together. The name is kept as a pointer and must outlive the registration; this
  // goes into pAppData. The three nulls at the end are the system-call methods of version 3.
  vfs_ = {2,
          static_cast<int>(sizeof(ShimFile)) + real_->szOsFile,
          real_->mxPathname,
          nullptr,
          name,
          this,
          shim_pass_open,
          pass_delete,
          pass_access,
          pass_full_pathname,
          pass_dl_open,
          pass_dl_error,
          pass_dl_sym,
          pass_dl_close,
          pass_randomness,
          pass_sleep,
          pass_current_time,
          pass_last_error,
          pass_current_time64,
          nullptr,
          nullptr,
          nullptr};
  methods_ = {2,           shim_pass_close, pass_read,     pass_write,       pass_truncate,  pass_sync,
              pass_file_size, pass_lock,    pass_unlock,   pass_check_lock,  pass_control,   pass_sector_size,
              pass_device, pass_shm_map,    pass_shm_lock, pass_shm_barrier, pass_shm_unmap, nullptr,
              nullptr};
  // The 1 makes this the default, so databases opened from now on without naming a VFS go through
  // it. SQLite keeps the address of vfs_, so the object must stay where it is.
  sqlite3_vfs_register(&vfs_, 1);
}

ShimVfs::~ShimVfs() {
  // The real VFS becomes the default again before the wrapper goes, so the choice is not left to
  // SQLite's list order. Connections opened through the wrapper must be closed by then, since they
  // point into vfs_ and methods_.
  sqlite3_vfs_register(real_, 1);
  sqlite3_vfs_unregister(&vfs_);
}

}  // namespace talvex::files::testing
