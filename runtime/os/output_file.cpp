// The output file (output_file.h). Links are followed by reading them, so that the target's own
// directory is known for the temporary file; a link in /proc (what /dev/stdout and /dev/fd/N
// lead to) names an open file, not a path, and is opened by its name instead.
#include "runtime/os/output_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/os/io.h"

namespace talvex::os {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows them

std::filesystem::path directory_of(const std::filesystem::path& file) {
  std::filesystem::path dir = file.parent_path();
  return dir.empty() ? "." : dir;
}

bool on_proc(const std::filesystem::path& dir) {
  struct statfs fs;
  return ::statfs(dir.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

Target::Kind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return Target::Kind::regular;
  if (S_ISDIR(mode)) return Target::Kind::directory;
  if (S_ISCHR(mode) || S_ISFIFO(mode)) return Target::Kind::stream;
  return Target::Kind::other;
}

// The permissions a new file gets: 0666 less the umask.
mode_t new_file_mode() {
  mode_t mask = ::umask(0);  // read, then put back
  ::umask(mask);
  return 0666 & ~mask;
}

// stem, a dot and mkstemp's six letters or digits.
bool is_temp_name(std::string_view name, std::string_view stem) {
  if (name.size() != stem.size() + 7 || !name.starts_with(stem) || name[stem.size()] != '.') return false;
  return std::all_of(name.end() - 6, name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// Removes the temporary files named for stem in dir that a killed writer left: regular, owned by
// this user, with no other link, and locked by no writer. Taking the lock first keeps a writer
// that is making its file from losing it unseen: it checks its name once it holds the lock.
void remove_stale_temps(const std::filesystem::path& dir, std::string_view stem) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  int dfd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    if (!is_temp_name(e->d_name, stem)) continue;
    int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st, now;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(st, now))
      ::unlinkat(dfd, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(d);
}

// The descriptor of this process that a link in /proc names (/proc/self/fd/N); -1 for another.
int own_descriptor(const std::filesystem::path& link) {
  std::string n = link.filename().string();
  struct stat dir, own;
  if (n.empty() || n.size() > 9 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      ::stat(directory_of(link).c_str(), &dir) != 0 || ::stat("/proc/self/fd", &own) != 0 || !same_file(dir, own))
    return -1;
  return std::stoi(n);
}

// Takes the writer's lock on its new temporary file; false when a stale-file removal got to it
// first (it is then gone or going). A file system without flock has the file unlocked.
bool hold(int fd, const std::string& temp) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
  struct stat mine, named;
  return ::fstat(fd, &mine) == 0 && ::stat(temp.c_str(), &named) == 0 && same_file(mine, named);
}

}  // namespace

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

Target resolve(const std::filesystem::path& name) {
  Target t;
  t.path = name;
  for (int links = 0;; ++links) {
    if (::lstat(t.path.c_str(), &t.st) != 0) {
      if (errno != ENOENT) t.error = errno;
      t.st = {};
      return t;
    }
    if (!S_ISLNK(t.st.st_mode)) break;
    if (links == kMaxLinks) {
      t.error = ELOOP;
      return t;
    }
    if (on_proc(directory_of(t.path))) {
      t.open_file = true;
      if (::stat(t.path.c_str(), &t.st) != 0) {
        t.error = errno;
        return t;
      }
      t.descriptor = own_descriptor(t.path);
      break;
    }
    std::error_code ec;
    std::filesystem::path link = std::filesystem::read_symlink(t.path, ec);
    if (ec) {
      t.error = ec.value();
      return t;
    }
    t.path = link.is_absolute() ? link : t.path.parent_path() / link;
  }
  t.kind = kind_of(t.st.st_mode);
  return t;
}

bool leads_into(const std::filesystem::path& name, const std::filesystem::path& dir) {
  struct stat d, st;
  if (::stat(dir.c_str(), &d) != 0) return false;
  Target t = resolve(name);
  std::filesystem::path in = t.path.parent_path();
  if (::stat(in.empty() ? "." : in.c_str(), &st) == 0 && same_file(st, d)) return true;
  if (t.kind == Target::Kind::missing) return false;
  if (same_file(t.st, d)) return true;
  std::error_code ec;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir, ec))
    if (::stat(e.path().c_str(), &st) == 0 && same_file(st, t.st)) return true;
  return false;
}

std::string error_text(int error) {
  if (error == kNoReader) return "No program reads the fifo";
  if (error == kNotRegular) return "Not a regular file";
  return std::strerror(error);
}

OutputFile::OutputFile(const std::filesystem::path& name, Write how, std::string_view temp_prefix) {
  using Kind = Target::Kind;
  Target t = resolve(name);
  target_ = t.path;
  bool regular = t.kind == Kind::regular || t.kind == Kind::missing;
  if (t.error) error_ = t.error;
  else if (t.kind == Kind::directory) error_ = EISDIR;
  else if (t.kind == Kind::other || (how == Write::replace_regular && (t.open_file || !regular))) error_ = kNotRegular;
  else if (t.descriptor >= 0) open_descriptor(t.descriptor);
  else if (t.open_file || t.kind == Kind::stream) open_in_place(t, O_APPEND);
  else if (how == Write::append) open_in_place(t, O_APPEND | O_CREAT);
  else open_aside(t, temp_prefix);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      mode_(other.mode_),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_) {}

OutputFile::~OutputFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

// Opened without blocking, so that a fifo no program reads fails at once (ENXIO); the writes
// after block as usual.
void OutputFile::open_in_place(const Target& target, int flags) {
  int fd = ::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666);
  if (fd < 0) {
    error_ = errno == ENXIO && S_ISFIFO(target.st.st_mode) ? kNoReader : errno;
    return;
  }
  int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    error_ = errno;
    ::close(fd);
    return;
  }
  fd_ = fd;
}

void OutputFile::open_descriptor(int descriptor) {
  int fl = ::fcntl(descriptor, F_GETFL);
  if (fl < 0) error_ = errno;
  else if ((fl & O_ACCMODE) == O_RDONLY) error_ = EBADF;
  else if ((fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0)) < 0) error_ = errno;
}

void OutputFile::open_aside(const Target& target, std::string_view temp_prefix) {
  std::filesystem::path dir = target_.parent_path();
  std::string stem = std::string(temp_prefix) + target_.filename().string();
  bool exists = target.kind == Target::Kind::regular;
  // A file this user may not write is not replaced, though the directory would allow it.
  if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
    error_ = errno;
    return;
  }
  remove_stale_temps(directory_of(target_), stem);
  mode_ = exists ? target.st.st_mode & 0777 : new_file_mode();
  for (int tries = 0; tries < 8; ++tries) {
    std::string temp = (dir / (stem + ".XXXXXX")).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
      error_ = errno;
      return;
    }
    if (hold(fd, temp)) {
      fd_ = fd;
      temp_ = temp;
      return;
    }
    ::close(fd);
  }
  error_ = EAGAIN;
}

int OutputFile::put_in_place() {
  if (::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) return errno;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return errno;
  temp_.clear();  // it is the target now
  return sync_directory(target_.parent_path());
}

int OutputFile::finish() {
  if (fd_ < 0) return error_;
  int err = temp_.empty() ? 0 : put_in_place();
  if (!temp_.empty()) ::unlink(temp_.c_str());  // not put in place
  temp_.clear();
  int closed = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  return err ? err : closed;
}

}  // namespace talvex::os
