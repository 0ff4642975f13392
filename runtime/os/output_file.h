// A file an output is written to, as the operator names it: symbolic links followed to the file
// they lead to, a character device or fifo written through, a regular file (or a new one)
// written aside and put in place only when whole.
//
// Replacing: a file this user may not write is refused (EACCES), as opening it would be. The
// bytes go into a temporary file "<prefix><name>.XXXXXX" beside the final target, in its
// directory so that the rename stays in one file system. The writer holds an flock on it while
// it writes; finish() gives it the old file's permissions (a new file those of umask), syncs it,
// renames it over the target and syncs the directory. The temporary file is removed when the
// output fails or is dropped unfinished. Temporary files of that name that a killed writer left
// behind (regular, owned by this user, one link, locked by nobody) are removed before a new one
// is made.
//
// Writing through: a fifo is opened without blocking, so one that no program reads is an error
// at once rather than an open that waits for a reader; then its writes block as usual. A name
// of one of this process's own descriptors (/dev/stdout, /dev/fd/N) writes to a copy of it,
// which shares its place in the file.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace talvex::os {

// Where a name leads: its symbolic links followed to the file named in the end.
struct Target {
  enum class Kind { missing, regular, directory, stream, other };  // stream: character device, fifo
  std::filesystem::path path;  // the file named in the end: the name itself when it is no link
  Kind kind = Kind::missing;
  struct stat st {};       // the file's status when it exists
  bool open_file = false;  // a link of /proc (/dev/stdout) naming an open file rather than a path:
                           // path is the link, which only the kernel can follow
  int descriptor = -1;     // an open file that is this process's descriptor: that descriptor
  int error = 0;           // the errno when the way cannot be followed (a loop, a file as directory)
};
Target resolve(const std::filesystem::path& name);

// Whether two statuses are of one file (device and inode).
bool same_file(const struct stat& a, const struct stat& b);

// Whether name leads, its links followed, to the directory dir, into it, or to a file that is
// also one of dir's (a link to one), compared by device and inode, not by spelling: no output
// ever writes into the station's data directory.
bool leads_into(const std::filesystem::path& name, const std::filesystem::path& dir);

// The errors of an output file beside the errno values.
inline constexpr int kNoReader = -1;    // a fifo that no program has open for reading
inline constexpr int kNotRegular = -2;  // not a regular file: where only one may be written, or a
                                        // block device or socket, which are never written

// The text of an error of this header: strerror, or that of kNoReader and kNotRegular.
std::string error_text(int error);

enum class Write {
  replace,          // a regular or new file replaced when whole; a device or fifo written through
  append,           // a regular or new file appended to in place; a device or fifo written through
  replace_regular,  // a regular or new file replaced when whole; anything else refused
};

class OutputFile {
 public:
  // Opens the output; error() tells whether it could be. temp_prefix starts the temporary
  // file's name ("." hides it).
  OutputFile(const std::filesystem::path& name, Write how, std::string_view temp_prefix = "");
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  ~OutputFile();  // closes; an unfinished replacement's temporary file is removed

  // 0 while open; else why it could not be opened: an errno (EISDIR for a directory) or one of
  // the errors above.
  int error() const { return error_; }
  int fd() const { return fd_; }
  // The file written in the end, links followed.
  const std::filesystem::path& target() const { return target_; }
  // The temporary file while replacing; empty when writing in place.
  const std::filesystem::path& temp() const { return temp_; }

  // Puts a replacement in place and closes; a file written in place is closed. 0, or the errno
  // of the failure (the old file then left as it was and the temporary file removed).
  int finish();

 private:
  void open_in_place(const Target& target, int flags);
  void open_descriptor(int descriptor);
  void open_aside(const Target& target, std::string_view temp_prefix);
  int put_in_place();

  std::filesystem::path target_, temp_;
  mode_t mode_ = 0;  // the replacement's permissions
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace talvex::os
