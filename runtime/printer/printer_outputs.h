// The kinds of output behind a device text (printer.h): a file or printer device (an output file,
// runtime/os/output_file.h), a print job on the standard print queue, and nothing at all.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/os/output_file.h"
#include "runtime/printer/printer.h"

namespace talvex::printer {

// A file or a printer device, open as file; the output finishes it when the printout worked.
std::unique_ptr<PrinterOutput> file_output(std::string name, os::OutputFile file);
// An output that takes no bytes: NUL.
std::unique_ptr<PrinterOutput> discarding_output(std::string name);
// An output that failed before it opened: every printout to it reports cause.
std::unique_ptr<PrinterOutput> failed_output(std::string name, std::string cause);
// A raw print job on the default queue: lp -o raw, reading the bytes on its standard input.
std::unique_ptr<PrinterOutput> print_job(std::string name, const std::filesystem::path& lp);

// The lp program on PATH; empty when there is none (no print system).
std::filesystem::path find_lp();

// The runtime's text of an errno, as the cause of a failed output ("DISK FULL").
std::string cause_of_errno(int err);

// Writes all of bytes to fd with SIGPIPE held back, so that a reader gone shows as EPIPE; the
// errno of the failure, or 0.
int write_without_sigpipe(int fd, std::string_view bytes);

// Starts program (an absolute path) with fork and execv, no shell: args are its arguments after
// its name, fds the descriptors it gets as 0, 1, 2, ... in that order (-1: /dev/null); every
// other descriptor is closed in it. The child's pid, or -1 with errno set.
pid_t start_program(const std::string& program, const std::vector<std::string>& args, const std::vector<int>& fds);
// Waits for the child to end; its wait status.
int wait_for(pid_t child);

}  // namespace talvex::printer
