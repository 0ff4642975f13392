// The outputs behind the device texts. A file output writes each flush in full, retrying short
// writes and interrupted calls. A print job starts lp with fork and execv (argument vector, no
// shell, start_program, as the PDF device starts its helper); its standard input is a pipe, its
// standard output and error are /dev/null, since it would write over the screen. SIGPIPE is held back while a pipe is written (lp's, or a fifo
// named as a file), so a reader that ends early shows as a failed write (EPIPE) rather than
// ending the program; lp's exit status tells whether the queue took the job.
#include "runtime/printer/printer_outputs.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include "runtime/files/error.h"
#include "runtime/files/sqlite_error.h"
#include "runtime/os/io.h"
#include "runtime/text/printer_text.h"

namespace talvex::printer {

std::string cause_of_errno(int err) {
  return std::string(files::error_text_of(files::code_of_errno(err)));
}

namespace {

class DiscardingOutput : public PrinterOutput {
 public:
  explicit DiscardingOutput(std::string name) : PrinterOutput(std::move(name)) {}

 private:
  bool send(std::string_view) override { return true; }
};

class FailedOutput : public PrinterOutput {
 public:
  FailedOutput(std::string name, std::string cause) : PrinterOutput(std::move(name)) {
    fail(std::move(cause));
  }

 private:
  bool send(std::string_view) override { return false; }
};

// SIGPIPE blocked for the life of the object; a SIGPIPE raised meanwhile is taken off again.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    timespec none{};
    while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_, old_;
};

// A replaced file is put in place only when the whole printout was written; a failed one is
// left to the output file's end, which removes its temporary file.
class FileOutput : public PrinterOutput {
 public:
  FileOutput(std::string name, os::OutputFile file) : PrinterOutput(std::move(name)), file_(std::move(file)) {}
  ~FileOutput() override { FileOutput::finish(); }

 private:
  bool send(std::string_view bytes) override {
    int err = write_without_sigpipe(file_.fd(), bytes);
    if (err != 0) fail(cause_of_errno(err));
    return err == 0;
  }
  bool finish() override {
    if (finished_) return !failed();
    finished_ = true;
    if (PrinterOutput::finish())
      if (int err = file_.finish()) fail(cause_of_errno(err));
    return !failed();
  }
  os::OutputFile file_;
  bool finished_ = false;
};

constexpr const char* kQueueRefused = "PRINT QUEUE REFUSED THE JOB";

class PrintJob : public PrinterOutput {
 public:
  PrintJob(std::string name, const std::filesystem::path& lp) : PrinterOutput(std::move(name)) {
    start(lp);
  }
  ~PrintJob() override { PrintJob::finish(); }

 private:
  void start(const std::filesystem::path& lp);
  bool send(std::string_view bytes) override {
    if (pipe_ < 0) return false;
    int err = write_without_sigpipe(pipe_, bytes);
    if (err != 0) fail(err == EPIPE ? kQueueRefused : cause_of_errno(err));
    return err == 0;
  }
  bool finish() override;

  int pipe_ = -1;
  pid_t child_ = -1;
};

void PrintJob::start(const std::filesystem::path& lp) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(cause_of_errno(errno));
  pid_t pid = start_program(lp.string(), {"-o", "raw"}, {fds[0], -1, -1});
  int err = errno;
  ::close(fds[0]);
  if (pid < 0) {
    ::close(fds[1]);
    return fail(cause_of_errno(err));
  }
  pipe_ = fds[1];
  child_ = pid;
}

bool PrintJob::finish() {
  if (child_ < 0) return !failed();
  PrinterOutput::finish();
  ::close(pipe_);
  pipe_ = -1;
  int status = wait_for(child_);
  child_ = -1;
  bool exited_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!exited_well && !failed()) fail(kQueueRefused);
  return !failed();
}

}  // namespace

int write_without_sigpipe(int fd, std::string_view bytes) {
  SigpipeHeld held;
  return os::write_all(fd, bytes);
}

pid_t start_program(const std::string& program, const std::vector<std::string>& args, const std::vector<int>& fds) {
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  constexpr int kMostFds = 8;
  const int count = static_cast<int>(fds.size());
  if (count > kMostFds) return errno = EINVAL, -1;
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t pid = ::fork();
  if (pid == 0) {
    // Each descriptor is first copied above the ones the program gets, so that putting one in
    // its place never overwrites another still to be placed.
    int moved[kMostFds];
    for (int i = 0; i < count; ++i) moved[i] = ::fcntl(fds[i] < 0 ? null : fds[i], F_DUPFD, count);
    for (int i = 0; i < count; ++i)
      if (moved[i] < 0 || ::dup2(moved[i], i) < 0) ::_exit(127);
    ::close_range(static_cast<unsigned>(count), ~0u, 0);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int err = errno;
  if (null >= 0) ::close(null);
  errno = err;
  return pid;
}

int wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void PrinterOutput::write(std::string_view text) {
  constexpr size_t kFlushAt = 64 * 1024;
  if (failed()) return;
  buffer_.append(encode(text));
  if (buffer_.size() >= kFlushAt) flush();
}

std::string PrinterOutput::encode(std::string_view text) const { return text::printer_bytes(text); }

bool PrinterOutput::flush() {
  if (failed()) return false;
  bool ok = buffer_.empty() || send(buffer_);
  buffer_.clear();
  return ok;
}

bool PrinterOutput::finish() { return flush(); }

void PrinterOutput::fail(std::string cause) {
  if (cause_.empty()) cause_ = std::move(cause);
  buffer_.clear();
}

std::unique_ptr<PrinterOutput> file_output(std::string name, os::OutputFile file) {
  return std::make_unique<FileOutput>(std::move(name), std::move(file));
}

std::unique_ptr<PrinterOutput> discarding_output(std::string name) {
  return std::make_unique<DiscardingOutput>(std::move(name));
}

std::unique_ptr<PrinterOutput> failed_output(std::string name, std::string cause) {
  return std::make_unique<FailedOutput>(std::move(name), std::move(cause));
}

std::unique_ptr<PrinterOutput> print_job(std::string name, const std::filesystem::path& lp) {
  return std::make_unique<PrintJob>(std::move(name), lp);
}

std::filesystem::path find_lp() {
  const char* path = ::getenv("PATH");
  if (path == nullptr) return {};
  std::istringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::filesystem::path lp = std::filesystem::path(dir.empty() ? "." : dir) / "lp";
    std::error_code ec;
    if (::access(lp.c_str(), X_OK) == 0 && !std::filesystem::is_directory(lp, ec)) return lp;
  }
  return {};
}

}  // namespace talvex::printer
