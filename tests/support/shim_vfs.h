// The base of the test VFSes: a VFS that wraps the default (unix) one and passes every call on,
// and is the default itself while it exists, so the layer's connections go through it with no
// change to the layer. A test VFS replaces the methods it watches, in vfs() or methods(), before
// any connection opens. The destructor makes the real VFS the default again: open no connection
// across its lifetime boundaries.
#pragma once
#include <sqlite3.h>

namespace talvex::files::testing {

class ShimVfs {
 public:
  // owner: what the replaced methods act for (the test VFS), given back by owner_of.
  ShimVfs(const char* name, void* owner);
  ~ShimVfs();
  ShimVfs(const ShimVfs&) = delete;
  ShimVfs& operator=(const ShimVfs&) = delete;

  sqlite3_vfs* real() const { return real_; }
  void* owner() const { return owner_; }
  // The wrapping VFS and the methods of every file it opens, all passing on until replaced.
  sqlite3_vfs& vfs() { return vfs_; }
  sqlite3_io_methods& methods() { return methods_; }

 private:
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  sqlite3_vfs* real_ = nullptr;
  void* owner_ = nullptr;
};

// A file of the wrapping VFS: its own header, then the real VFS's file in the same allocation.
struct ShimFile {
  sqlite3_file base;
  ShimVfs* vfs;
  void* state;  // what the test VFS keeps for this file; nullptr unless its xOpen sets it
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

inline ShimFile* shim_of(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }
inline sqlite3_file* real_of(sqlite3_file* f) { return shim_of(f)->real(); }
inline const sqlite3_io_methods* real_methods(sqlite3_file* f) { return real_of(f)->pMethods; }
inline ShimVfs* wrapper_of(sqlite3_vfs* vfs) { return static_cast<ShimVfs*>(vfs->pAppData); }
inline sqlite3_vfs* real_vfs(sqlite3_vfs* vfs) { return wrapper_of(vfs)->real(); }
template <class Owner>
Owner* owner_of(sqlite3_file* f) {
  return static_cast<Owner*>(shim_of(f)->vfs->owner());
}
template <class Owner>
Owner* owner_of(sqlite3_vfs* vfs) {
  return static_cast<Owner*>(wrapper_of(vfs)->owner());
}

// The plain methods, for a replacement that ends by passing on.
int shim_pass_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags);
int shim_pass_close(sqlite3_file* f);

}  // namespace talvex::files::testing
