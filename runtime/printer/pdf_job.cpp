// The PDF device's side in the program (pdf_job.h). The helper's input is a pipe written with
// SIGPIPE held back, so a helper that has ended (failed, killed) shows as EPIPE at the next write
// and never blocks the printout; its status is then read to its end for the cause.
#include "runtime/printer/pdf_job.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "runtime/printer/printer_outputs.h"
#include "runtime/text/strings.h"

namespace talvex::printer {

namespace {

// Longer than any font search or append of a real printout takes; what the helper draws while
// the printout runs comes as its input does.
int silent_helper_ms = 60'000;

std::filesystem::path& helper_location() {
  static std::filesystem::path program;
  return program;
}

class PdfJob : public PrinterOutput {
 public:
  PdfJob(std::string name, os::OutputFile file, bool append, Paper paper, const std::filesystem::path& helper)
      : PrinterOutput(std::move(name)), file_(std::move(file)) {
    start(helper, append, paper);
  }
  ~PdfJob() override { PdfJob::finish(); }

 private:
  void start(const std::filesystem::path& helper, bool append, Paper paper);
  bool send(std::string_view bytes) override;
  bool finish() override;
  // The helper draws every character itself, so it takes the printout's text as it is.
  std::string encode(std::string_view text) const override { return std::string(text); }
  // Reads the helper's status until it holds a whole first line or ends. A helper that says
  // nothing for silent_helper_ms is taken for hung and killed, so that no printout waits forever.
  void read_status(bool to_the_end);
  // Ends the helper: closes its input, reads its status to the end and waits for it. The cause
  // when it did not draw the whole document, else "".
  std::string end_helper();

  os::OutputFile file_;  // the program's: put in place when the helper has drawn it whole
  int input_ = -1, status_fd_ = -1;
  pid_t child_ = -1;
  std::string status_;  // what the helper wrote on its status
  bool finished_ = false;
  bool silent_ = false;  // killed for saying nothing too long: its status is read no more
};

void PdfJob::start(const std::filesystem::path& helper, bool append, Paper paper) {
  if (!helper.is_absolute() || ::access(helper.c_str(), X_OK) != 0) return fail(kPdfNotInstalled);
  std::vector<std::string> args;
  for (const PaperName& p : kPaperNames)
    if (p.paper == paper) args.emplace_back(p.name);
  if (append) args.insert(args.end(), {kPdfAppendOption, file_.target().string()});
  int input[2], status[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return fail(cause_of_errno(errno));
  if (::pipe2(status, O_CLOEXEC) != 0) {
    int err = errno;
    ::close(input[0]);
    ::close(input[1]);
    return fail(cause_of_errno(err));
  }
  pid_t pid = start_program(helper.string(), args, {input[0], -1, status[1], file_.fd()});
  int err = errno;
  ::close(input[0]);
  ::close(status[1]);
  if (pid < 0) {
    ::close(input[1]);
    ::close(status[0]);
    return fail(cause_of_errno(err));
  }
  input_ = input[1];
  status_fd_ = status[0];
  child_ = pid;
  read_status(false);
  if (status_.empty() || status_[0] != '\n') fail(end_helper());
}

void PdfJob::read_status(bool to_the_end) {
  constexpr size_t kKept = 4096;  // far more than a line; a helper gone wrong cannot fill memory
  char buffer[512];
  while (to_the_end || status_.find('\n') == std::string::npos) {
    pollfd ready{status_fd_, POLLIN, 0};
    int polled = ::poll(&ready, 1, silent_helper_ms);
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      ::kill(child_, SIGKILL);  // the wait then tells it was killed
      silent_ = true;
    }
    if (silent_) break;
    ssize_t n = ::read(status_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    status_.append(buffer, std::min(static_cast<size_t>(n), kKept - std::min(kKept, status_.size())));
  }
}

std::string PdfJob::end_helper() {
  ::close(input_);
  input_ = -1;
  read_status(true);
  ::close(status_fd_);
  status_fd_ = -1;
  int wait_status = wait_for(child_);
  child_ = -1;
  bool started = !status_.empty() && status_[0] == '\n';
  std::string_view message(status_);
  if (started) message.remove_prefix(1);
  message = message.substr(0, message.find('\n'));
  bool exited = WIFEXITED(wait_status);
  if (!message.empty()) return std::string(message);
  if (started && exited && WEXITSTATUS(wait_status) == 0) return "";
  if (!started && exited && WEXITSTATUS(wait_status) == 127) return kPdfNotInstalled;  // no exec
  return kPdfStopped;
}

bool PdfJob::send(std::string_view bytes) {
  if (child_ < 0) return false;
  int err = write_without_sigpipe(input_, bytes);
  if (err == 0) return true;
  if (err != EPIPE) {
    fail(cause_of_errno(err));
  } else {
    std::string cause = end_helper();
    fail(cause.empty() ? kPdfStopped : cause);
  }
  return false;
}

// A failed document is left to the output file's end, which removes its temporary file.
bool PdfJob::finish() {
  if (finished_) return !failed();
  finished_ = true;
  PrinterOutput::finish();
  if (child_ >= 0)
    if (std::string cause = end_helper(); !cause.empty()) fail(cause);
  if (!failed())
    if (int err = file_.finish()) fail(cause_of_errno(err));
  return !failed();
}

}  // namespace

void set_pdf_helper(std::filesystem::path program) { helper_location() = std::move(program); }

void set_pdf_helper_patience(int ms) { silent_helper_ms = ms; }
const std::filesystem::path& pdf_helper() { return helper_location(); }

bool names_pdf(const std::filesystem::path& file) { return text::upper(file.extension().string()) == ".PDF"; }

std::unique_ptr<PrinterOutput> pdf_job(std::string name, os::OutputFile file, bool append, Paper paper,
                                       const std::filesystem::path& helper) {
  return std::make_unique<PdfJob>(std::move(name), std::move(file), append, paper, helper);
}

}  // namespace talvex::printer
