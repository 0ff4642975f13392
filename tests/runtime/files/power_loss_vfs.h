// A SQLite VFS for power-loss tests: it wraps the default (unix) VFS and keeps, beside the real
// files, the disk as a power cut would leave it. Every write and truncation goes on to the real
// file, so that reads see it, and is also kept as pending until the file's next xSync makes it
// durable. Directory entries are kept the same way: a file created since its directory was last
// synced can vanish in a cut, and one deleted since can come back with what it held. A directory
// is synced where the unix VFS syncs it: at the first xSync of a journal or write-ahead log it
// opened with SQLITE_OPEN_CREATE, and at an xDelete asked to sync the directory. A file created
// or a directory synced outside SQLite (the layer makes the data file and syncs DBDATA itself)
// is not seen: such a file counts as created when SQLite first opens it, and reset() takes the
// directory as synced.
//
// When armed, the N-th xSync (of any file, counted from the arming) is the power cut, the sync
// either landing first or not at all. Each file then keeps what the chosen Loss lets through of
// its pending writes, and from then on every read, write, sync, truncation, deletion and open
// fails with an I/O error, as on a machine that is off; cut() does the same between two syncs.
// Once every connection is closed, reboot() puts each file on the real disk as the cut left it
// and turns the power on again.
//
// While it exists it is the default VFS, so the layer's connections use it unchanged; its
// destructor makes the real VFS the default again. Syncs are modelled, never passed on: the real
// disk sees no power cut. Temporary files (no name, or deleted on close) are passed through
// and their syncs are no sync points: a cut loses them anyway.
#pragma once
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "tests/support/shim_vfs.h"

namespace talvex::files::testing {

// What reaches the disk, at a cut, of each file's writes since its last sync.
enum class Loss {
  NONE,          // none of them, nor a directory change since the directory's last sync
  ALL,           // all of them and every directory change: written, the sync not acknowledged
  FIRST_HALF,    // the earlier half of the file's writes, in order
  SECOND_HALF,   // the later half without the earlier: the disk wrote them out of order
  EVEN_SECTORS,  // of every write, only its 512-byte sectors of even number: torn pages
  ODD_SECTORS,   // of every write, only those of odd number
};

class PowerLossVfs {
 public:
  struct Disk;  // the modelled disk (power_loss_vfs.cpp)

  PowerLossVfs();
  ~PowerLossVfs();
  PowerLossVfs(const PowerLossVfs&) = delete;
  PowerLossVfs& operator=(const PowerLossVfs&) = delete;

  // Takes every file in dir as durable as it stands, forgets every other file, zeroes the count
  // of syncs and disarms. Only with no connection open.
  void reset(const std::filesystem::path& dir);
  // The nth sync from now (1 = the next) cuts the power; sync_lands: that sync completes first.
  void arm(int nth, bool sync_lands, Loss loss);
  // The power goes now, between two syncs.
  void cut(Loss loss);
  // Sync points since the last reset or reboot.
  int syncs() const;
  bool power_off() const;
  // Once every connection is closed: writes each file as the cut left it to the real disk,
  // removes those it lost, and turns the power on with those files durable.
  void reboot();

  Disk& disk() { return *disk_; }

 private:
  ShimVfs shim_;
  std::unique_ptr<Disk> disk_;
};

}  // namespace talvex::files::testing
