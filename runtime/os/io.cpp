/*
 * Thin loops and wrappers over write and fsync that hand a failed call's errno back as the return
 * value.
 */
#include "runtime/os/io.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace talvex::os {

int write_all(int fd, std::string_view bytes, const volatile sig_atomic_t* go_on) {
  while (!bytes.empty() && (!go_on || *go_on)) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // Retrying through the loop test lets a handler that cleared *go_on end the write.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Retrying a zero return could loop forever, since bytes would never shrink.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int sync_path(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Saved before close can overwrite errno.
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

// A bare file name's parent_path() is empty, which open refuses with ENOENT.
int sync_directory(const std::filesystem::path& dir) { return sync_path(dir.empty() ? "." : dir); }

}  // namespace talvex::os
