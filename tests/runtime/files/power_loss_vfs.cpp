// The power-loss VFS: the wrapping VFS with the files' writes, truncations and syncs and the
// opens and deletions recorded in a model of the disk, which the cut and the reboot read.
#include "tests/runtime/files/power_loss_vfs.h"

#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shim_vfs.h"

namespace talvex::files::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

constexpr int64_t SECTOR = 512;

// A write, or a truncation to offset.
struct Change {
  int64_t offset;
  Bytes bytes;
  bool truncation;
};

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool sector_lands(int64_t sector, Loss loss) {
  if (loss == Loss::EVEN_SECTORS) return sector % 2 == 0;
  if (loss == Loss::ODD_SECTORS) return sector % 2 == 1;
  return true;
}

// Applies a change to content, of a write only the sectors the loss lets through; what a write
// leaves unwritten beyond the end reads as zeros.
void apply(Bytes& content, const Change& change, Loss loss) {
  if (change.truncation) {
    content.resize(static_cast<size_t>(change.offset));
    return;
  }
  for (size_t i = 0; i < change.bytes.size();) {
    int64_t at = change.offset + static_cast<int64_t>(i);
    size_t run = std::min(static_cast<size_t>(SECTOR - at % SECTOR), change.bytes.size() - i);
    if (sector_lands(at / SECTOR, loss)) {
      size_t end = static_cast<size_t>(at) + run;
      if (content.size() < end) content.resize(end, '\0');
      content.replace(static_cast<size_t>(at), run, change.bytes, i, run);
    }
    i += run;
  }
}

// One path of the disk: the file the directory now names, and what a cut would leave of it.
struct FileModel {
  bool exists = false;
  Bytes synced;                  // the file's content as of its last sync
  std::vector<Change> pending;   // its writes and truncations since
  bool entry_synced = false;     // its directory entry survives a cut
  bool syncs_directory = false;  // its first sync syncs the directory too (a new journal or log)
  std::optional<Bytes> buried;   // a file deleted since the directory's last sync, which a cut brings back

  // The content after the loss of some of the pending changes.
  Bytes after(Loss loss) const {
    Bytes out = synced;
    size_t n = pending.size();
    size_t from = loss == Loss::SECOND_HALF ? n / 2 : 0;
    size_t to = loss == Loss::NONE ? 0 : loss == Loss::FIRST_HALF ? n / 2 : n;
    for (size_t i = from; i < to; ++i) apply(out, pending[i], loss);
    return out;
  }
  // What the path holds after a cut: nothing when the cut loses it.
  std::optional<Bytes> after_cut(Loss loss) const {
    if (loss == Loss::ALL) return exists ? std::optional(after(loss)) : std::nullopt;
    return entry_synced ? std::optional(after(loss)) : buried;
  }
};

// By full path, as SQLite gives it to the VFS: absolute, with symbolic links resolved.
using Files = std::map<std::string, FileModel>;
using Entry = Files::value_type;

}  // namespace

struct PowerLossVfs::Disk {
  Files files;
  int syncs = 0;
  int cut_at = 0;  // the sync that cuts the power; 0: none
  bool sync_lands = false;
  Loss loss = Loss::NONE;
  bool off = false;
  std::map<std::string, std::optional<Bytes>> left;  // what the cut left of each path

  void take_as_durable(const std::string& path, Bytes content) {
    FileModel& f = files[path];
    f = FileModel{};
    f.exists = f.entry_synced = true;
    f.synced = std::move(content);
  }

  void reset(const fs::path& dir) {
    files.clear();
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) take_as_durable(fs::canonical(e.path()).string(), read_file(e.path()));
    left.clear();
    off = false;
    syncs = cut_at = 0;
  }

  // A file the real VFS opened: new to the model, or created again after its deletion, it is
  // whatever is there now, under an entry not yet synced.
  Entry& opened(const char* name, bool new_journal) {
    Entry& e = *files.try_emplace(name).first;
    FileModel& f = e.second;
    if (!f.exists) {
      f.exists = true;
      f.entry_synced = false;
      f.synced = read_file(name);
      f.pending.clear();
    }
    f.syncs_directory = f.syncs_directory || new_journal;
    return e;
  }

  void sync_directory(const fs::path& dir) {
    for (auto& [path, f] : files) {
      if (fs::path(path).parent_path() != dir) continue;
      f.entry_synced = f.exists;
      f.buried.reset();
    }
  }

  void synced(Entry& e) {
    FileModel& f = e.second;
    f.synced = f.after(Loss::ALL);
    f.pending.clear();
    if (f.syncs_directory) sync_directory(fs::path(e.first).parent_path());
    f.syncs_directory = false;
  }

  void deleted(const char* name, bool sync_dir) {
    FileModel& f = files[name];
    if (f.entry_synced) f.buried = f.synced;
    f.exists = f.entry_synced = f.syncs_directory = false;
    f.synced.clear();
    f.pending.clear();
    if (sync_dir) sync_directory(fs::path(name).parent_path());
  }

  // Counts a sync and answers whether it cuts the power.
  bool cuts() { return ++syncs == cut_at; }

  void cut() {
    for (const auto& [path, f] : files) left[path] = f.after_cut(loss);
    off = true;
  }

  void reboot() {
    files.clear();
    for (const auto& [path, content] : left) {
      std::error_code ec;
      if (!content) {
        fs::remove(path, ec);
        continue;
      }
      write_file(path, *content);
      take_as_durable(path, *content);
    }
    left.clear();
    off = false;
    syncs = cut_at = 0;
  }
};

namespace {

using Disk = PowerLossVfs::Disk;

Disk& disk_of(sqlite3_file* f) { return owner_of<PowerLossVfs>(f)->disk(); }
Disk& disk_of(sqlite3_vfs* vfs) { return owner_of<PowerLossVfs>(vfs)->disk(); }
// The modelled path of a file; nullptr for a temporary file.
Entry* entry_of(sqlite3_file* f) { return static_cast<Entry*>(shim_of(f)->state); }

// A call after the cut: the machine is off.
int off(int rc) {
  errno = EIO;
  return rc;
}

bool is_temporary(const char* name, int flags) {
  constexpr int TEMPORARY = SQLITE_OPEN_DELETEONCLOSE | SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                            SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;
  return !name || (flags & TEMPORARY);
}

// A journal or write-ahead log opened to be created: the unix VFS syncs its directory at the
// file's first sync.
bool is_new_journal(int flags) {
  return (flags & SQLITE_OPEN_CREATE) && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL));
}

int power_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  Disk& disk = disk_of(vfs);
  if (disk.off) return off(SQLITE_CANTOPEN);
  int rc = shim_pass_open(vfs, name, f, flags, out_flags);
  if (rc == SQLITE_OK && !is_temporary(name, flags)) shim_of(f)->state = &disk.opened(name, is_new_journal(flags));
  return rc;
}

int power_delete(sqlite3_vfs* vfs, const char* name, int sync_dir) {
  Disk& disk = disk_of(vfs);
  if (disk.off) return off(SQLITE_IOERR_DELETE);
  int rc = real_vfs(vfs)->xDelete(real_vfs(vfs), name, sync_dir);
  if (rc == SQLITE_OK) disk.deleted(name, sync_dir != 0);
  return rc;
}

int power_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 offset) {
  if (disk_of(f).off) return off(SQLITE_IOERR_READ);
  return real_methods(f)->xRead(real_of(f), buf, n, offset);
}

int power_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 offset) {
  if (disk_of(f).off) return off(SQLITE_IOERR_WRITE);
  int rc = real_methods(f)->xWrite(real_of(f), buf, n, offset);
  if (rc == SQLITE_OK && entry_of(f))
    entry_of(f)->second.pending.push_back({offset, Bytes(static_cast<const char*>(buf), static_cast<size_t>(n)), false});
  return rc;
}

int power_truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (disk_of(f).off) return off(SQLITE_IOERR_TRUNCATE);
  int rc = real_methods(f)->xTruncate(real_of(f), size);
  if (rc == SQLITE_OK && entry_of(f)) entry_of(f)->second.pending.push_back({size, {}, true});
  return rc;
}

// The sync point: the disk makes the file's pending changes durable (unless this sync cuts the
// power without landing), then the cut, if this is it.
int power_sync(sqlite3_file* f, int) {
  Disk& disk = disk_of(f);
  if (disk.off) return off(SQLITE_IOERR_FSYNC);
  if (!entry_of(f)) return SQLITE_OK;
  bool cut = disk.cuts();
  if (!cut || disk.sync_lands) disk.synced(*entry_of(f));
  if (!cut) return SQLITE_OK;
  disk.cut();
  return disk.sync_lands ? SQLITE_OK : off(SQLITE_IOERR_FSYNC);
}

}  // namespace

PowerLossVfs::PowerLossVfs() : shim_("talvex-power-loss", this), disk_(std::make_unique<Disk>()) {
  shim_.vfs().xOpen = power_open;
  shim_.vfs().xDelete = power_delete;
  shim_.methods().xRead = power_read;
  shim_.methods().xWrite = power_write;
  shim_.methods().xTruncate = power_truncate;
  shim_.methods().xSync = power_sync;
}

PowerLossVfs::~PowerLossVfs() = default;

void PowerLossVfs::reset(const fs::path& dir) { disk_->reset(dir); }

void PowerLossVfs::arm(int nth, bool sync_lands, Loss loss) {
  disk_->cut_at = disk_->syncs + nth;
  disk_->sync_lands = sync_lands;
  disk_->loss = loss;
}

void PowerLossVfs::cut(Loss loss) {
  disk_->loss = loss;
  disk_->cut();
}

int PowerLossVfs::syncs() const { return disk_->syncs; }
bool PowerLossVfs::power_off() const { return disk_->off; }
void PowerLossVfs::reboot() { disk_->reboot(); }

}  // namespace talvex::files::testing
