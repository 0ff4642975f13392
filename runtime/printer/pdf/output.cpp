// The PDF helper (pdf/output.h). Its status is a copy of the descriptor it got as standard error;
// standard error itself then goes to /dev/null, so that what a library might print there never
// passes for a status line (nor lands on the program's screen).
#include "runtime/printer/pdf/output.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/os/io.h"
#include "runtime/printer/pdf/append.h"
#include "runtime/printer/pdf/page.h"
#include "runtime/printer/pdf/paper.h"
#include "runtime/printer/pdf/render.h"
#include "runtime/printer/pdf_job.h"
#include "runtime/printer/printer_outputs.h"
#include "runtime/printer/printer_stream.h"

namespace talvex::printer {

namespace {

constexpr int kFd = kPdfOutputFd;

// Writes one status line; the exit status that goes with it.
int report(int status, std::string_view cause) {
  os::write_all(status, std::string(cause) + "\n");
  return cause.empty() ? 0 : 1;
}

// The whole of fd from its start, into bytes; the errno, or 0.
int read_back(int fd, std::string& bytes) {
  char buffer[64 * 1024];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// Writes all of bytes at the start of fd, which is emptied first; the errno, or 0.
int rewrite(int fd, std::string_view bytes) {
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return errno;
  return os::write_all(fd, bytes);
}

// The document drawn into the output from the text on standard input; the cause when it failed.
std::string draw(PdfDocument& document, const PaperFormat& format) {
  PrinterStreamDecoder decoder;
  PrintHead head(format.lines_per_page, [&](const PrintedPage& page) { document.add_page(page, format); });
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cause_of_errno(errno);
    if (n == 0) break;
    decoder.feed(std::string_view(buffer, static_cast<size_t>(n)), [&](const PrinterStep& step) { head.step(step); });
    if (document.failed()) return document.cause();
  }
  head.end();
  return document.finish() ? "" : document.cause();
}

// The pages of base before those just drawn, into the output, when base is there.
std::string append_to(const std::filesystem::path& base) {
  std::error_code ec;
  if (!std::filesystem::exists(base, ec)) return "";
  std::string added, merged;
  if (int err = read_back(kFd, added)) return cause_of_errno(err);
  if (std::string cause = appended_pdf(base, added, merged); !cause.empty()) return cause;
  if (int err = rewrite(kFd, merged)) return cause_of_errno(err);
  return "";
}

}  // namespace

int pdf_helper_main(int argc, char** argv) {
  std::optional<Paper> paper = argc >= 2 ? paper_named(argv[1]) : std::nullopt;
  bool append = argc == 4 && std::string_view(argv[2]) == kPdfAppendOption;
  if (!paper || (argc != 2 && !append)) {
    std::string usage = std::string("usage: ") + argv[0] + " sheet|card|label|envelope [" + kPdfAppendOption +
                        " PDF] <TEXT 3>PDF-TO-WRITE\n";
    os::write_all(STDERR_FILENO, usage);
    return 2;
  }
  int status = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, kFd + 1);
  if (int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDERR_FILENO), ::close(null);
  std::filesystem::path base = append ? argv[3] : "";
  std::error_code ec;
  if (append && std::filesystem::exists(base, ec))
    if (std::string refusal = append_refusal(base); !refusal.empty()) return report(status, refusal);
  PdfDocument document(kFd);
  if (document.failed()) return report(status, document.cause());
  report(status, "");
  std::string cause = draw(document, paper_format(*paper));
  if (cause.empty() && append) cause = append_to(base);
  return cause.empty() ? 0 : report(status, cause);
}

}  // namespace talvex::printer
