// The outputs behind the device texts. A descriptor output writes each flush in full, retrying
// short writes and interrupted calls. A print job starts lp with fork and execv (argument vector,
// no shell); its standard input is a pipe, its standard output and error are /dev/null, since it
// would write over the screen. SIGPIPE is held back while the pipe is written, so an lp that ends
// early shows as a failed write (EPIPE) rather than ending the program; lp's exit status tells
// whether the queue took the job.
#include "runtime/console/printer_outputs.h"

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
#include "runtime/text/printer_text.h"

namespace talvex::console {

std::string cause_of_errno(int err) {
  return std::string(files::error_text_of(files::code_of_errno(err)));
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

namespace {

class DescriptorOutput : public PrinterOutput {
 public:
  DescriptorOutput(std::string name, int fd) : PrinterOutput(std::move(name)), fd_(fd) {}
  ~DescriptorOutput() override { DescriptorOutput::finish(); }

 private:
  bool send(std::string_view bytes) override {
    int err = write_all(fd_, bytes);
    if (err != 0) fail(cause_of_errno(err));
    return err == 0;
  }
  bool finish() override {
    if (fd_ < 0) return !failed();
    bool ok = PrinterOutput::finish();
    if (::close(fd_) != 0 && ok) fail(cause_of_errno(errno));
    fd_ = -1;
    return !failed();
  }
  int fd_;
};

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
    SigpipeHeld held;
    int err = write_all(pipe_, bytes);
    if (err != 0) fail(err == EPIPE ? kQueueRefused : cause_of_errno(err));
    return err == 0;
  }
  bool finish() override;

  int pipe_ = -1;
  pid_t child_ = -1;
};

void PrintJob::start(const std::filesystem::path& lp) {
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::string program = lp.string();
  std::vector<char*> argv{program.data(), const_cast<char*>("-o"), const_cast<char*>("raw"),
                          nullptr};
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(cause_of_errno(errno));
  pid_t pid = ::fork();
  if (pid < 0) {
    int err = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return fail(cause_of_errno(err));
  }
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(fds[0], STDIN_FILENO);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[0]);
  pipe_ = fds[1];
  child_ = pid;
}

bool PrintJob::finish() {
  if (child_ < 0) return !failed();
  PrinterOutput::finish();
  ::close(pipe_);
  pipe_ = -1;
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  bool exited_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!exited_well && !failed()) fail(kQueueRefused);
  return !failed();
}

}  // namespace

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

std::unique_ptr<PrinterOutput> descriptor_output(std::string name, int fd) {
  return std::make_unique<DescriptorOutput>(std::move(name), fd);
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

}  // namespace talvex::console
