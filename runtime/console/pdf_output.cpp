// The PDF output (pdf_output.h). The temporary file is ".<name>.XXXXXX" in the PDF's directory,
// so the rename stays in one file system; it is synced before the rename and the directory after
// it, and removed when the printout fails.
#include "runtime/console/pdf_output.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/console/pdf_append.h"
#include "runtime/console/pdf_page.h"
#include "runtime/console/pdf_render.h"
#include "runtime/console/printer_outputs.h"
#include "runtime/console/printer_stream.h"
#include "runtime/text/strings.h"

namespace talvex::console {

namespace {

// Writes all of bytes at the start of fd, which is emptied first; the errno, or 0.
int rewrite(int fd, std::string_view bytes) {
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return errno;
  return write_all(fd, bytes);
}

int sync_directory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

class PdfOutput : public PrinterOutput {
 public:
  PdfOutput(std::string name, std::filesystem::path file, std::filesystem::path temp, int fd, bool append,
            Paper paper)
      : PrinterOutput(std::move(name)),
        file_(std::move(file)),
        temp_(std::move(temp)),
        fd_(fd),
        append_(append),
        format_(paper_format(paper)),
        document_(fd),
        head_(format_.lines_per_page, [this](const PrintedPage& page) { document_.add_page(page, format_); }) {
    if (document_.failed()) fail(document_.cause());
  }
  ~PdfOutput() override { PdfOutput::finish(); }

 private:
  bool send(std::string_view bytes) override {
    decoder_.feed(bytes, [this](const PrinterStep& step) { head_.step(step); });
    if (document_.failed()) fail(document_.cause());
    return !failed();
  }
  bool finish() override;
  // The PDF draws every character itself, so it takes the printout's text as it is.
  std::string encode(std::string_view text) const override { return std::string(text); }
  // Puts the finished document in the PDF's place; the cause when it could not.
  std::string put_in_place();

  std::filesystem::path file_, temp_;
  int fd_;
  bool append_;
  PaperFormat format_;
  PdfDocument document_;
  PrinterStreamDecoder decoder_;
  PrintHead head_;
};

bool PdfOutput::finish() {
  if (fd_ < 0) return !failed();
  if (PrinterOutput::finish()) {
    head_.end();
    if (!document_.finish()) fail(document_.cause());
  }
  if (!failed())
    if (std::string cause = put_in_place(); !cause.empty()) fail(cause);
  ::close(fd_);
  fd_ = -1;
  if (failed()) ::unlink(temp_.c_str());
  return !failed();
}

std::string PdfOutput::put_in_place() {
  std::error_code ec;
  if (append_ && std::filesystem::exists(file_, ec)) {
    std::string merged;
    if (std::string cause = appended_pdf(file_, temp_, merged); !cause.empty()) return cause;
    if (int err = rewrite(fd_, merged)) return cause_of_errno(err);
  }
  if (::fsync(fd_) != 0) return cause_of_errno(errno);
  if (::rename(temp_.c_str(), file_.c_str()) != 0) return cause_of_errno(errno);
  if (int err = sync_directory(file_.parent_path())) return cause_of_errno(err);
  return "";
}

}  // namespace

bool names_pdf(const std::filesystem::path& file) { return text::upper(file.extension().string()) == ".PDF"; }

std::unique_ptr<PrinterOutput> pdf_output(std::string name, const std::filesystem::path& file, bool append,
                                          Paper paper) {
  std::error_code ec;
  if (append && std::filesystem::exists(file, ec))
    if (std::string refusal = append_refusal(file); !refusal.empty()) return failed_output(name, refusal);
  std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The PDF gets the permissions a new file gets, not mkstemp's owner-only ones.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return std::make_unique<PdfOutput>(std::move(name), file, temp, fd, append, paper);
}

}  // namespace talvex::console
