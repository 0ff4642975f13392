// The PDF output (pdf/output.h). The temporary file is ".<name>.XXXXXX" in the PDF's directory
// (os::OutputFile), removed when the printout fails.
#include "runtime/printer/pdf/output.h"

#include <errno.h>
#include <unistd.h>

#include "runtime/os/io.h"
#include "runtime/printer/pdf/append.h"
#include "runtime/printer/pdf/page.h"
#include "runtime/printer/pdf/render.h"
#include "runtime/printer/printer_outputs.h"
#include "runtime/printer/printer_stream.h"
#include "runtime/text/strings.h"

namespace talvex::printer {

namespace {

// Writes all of bytes at the start of fd, which is emptied first; the errno, or 0.
int rewrite(int fd, std::string_view bytes) {
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return errno;
  return os::write_all(fd, bytes);
}

class PdfOutput : public PrinterOutput {
 public:
  PdfOutput(std::string name, os::OutputFile file, bool append, Paper paper)
      : PrinterOutput(std::move(name)),
        file_(std::move(file)),
        append_(append),
        format_(paper_format(paper)),
        document_(file_.fd()),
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

  os::OutputFile file_;  // before the document, which writes into it
  bool finished_ = false;
  bool append_;
  PaperFormat format_;
  PdfDocument document_;
  PrinterStreamDecoder decoder_;
  PrintHead head_;
};

// A failed document is left to the output file's end, which removes its temporary file.
bool PdfOutput::finish() {
  if (finished_) return !failed();
  finished_ = true;
  if (PrinterOutput::finish()) {
    head_.end();
    if (!document_.finish()) fail(document_.cause());
  }
  if (!failed())
    if (std::string cause = put_in_place(); !cause.empty()) fail(cause);
  return !failed();
}

std::string PdfOutput::put_in_place() {
  std::error_code ec;
  if (append_ && std::filesystem::exists(file_.target(), ec)) {
    std::string merged;
    if (std::string cause = appended_pdf(file_.target(), file_.temp(), merged); !cause.empty()) return cause;
    if (int err = rewrite(file_.fd(), merged)) return cause_of_errno(err);
  }
  if (int err = file_.finish()) return cause_of_errno(err);
  return "";
}

}  // namespace

bool names_pdf(const std::filesystem::path& file) { return text::upper(file.extension().string()) == ".PDF"; }

std::unique_ptr<PrinterOutput> pdf_output(std::string name, os::OutputFile file, bool append, Paper paper) {
  std::error_code ec;
  if (append && std::filesystem::exists(file.target(), ec))
    if (std::string refusal = append_refusal(file.target()); !refusal.empty()) return failed_output(name, refusal);
  return std::make_unique<PdfOutput>(std::move(name), std::move(file), append, paper);
}

}  // namespace talvex::printer
