// Calls on descriptors and directories that the outputs share: a write that goes on until every
// byte is out, and the sync that makes a directory's new entries durable.
#pragma once
#include <signal.h>

#include <filesystem>
#include <string_view>

namespace talvex::os {

// Writes all of bytes to fd, retrying short writes and interrupted calls; the errno of the
// failure, or 0. With go_on, stops (0) once *go_on is found cleared before a write: the flag a
// signal handler clears when the descriptor is no longer the program's to write to.
int write_all(int fd, std::string_view bytes, const volatile sig_atomic_t* go_on = nullptr);

// Syncs a file or a directory (fsync); the errno of the failure, or 0.
int sync_path(const std::filesystem::path& path);

// Syncs the directory dir ("" is the current one), so that a file created or renamed in it
// survives a power cut; the errno of the failure, or 0.
int sync_directory(const std::filesystem::path& dir);

}  // namespace talvex::os
