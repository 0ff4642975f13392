// The mapping of device texts to outputs (printer.h). Names compare without regard to case, as
// DOS device names do. A printer output is kept until the printout ends and reused when another
// report of the same printout names it again; a file is closed with its report, since the next
// report of the printout opens it again to append.
#include "runtime/console/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "runtime/console/pdf_output.h"
#include "runtime/console/printer_outputs.h"
#include "runtime/files/error.h"
#include "runtime/files/sqlite_error.h"
#include "runtime/text/strings.h"

namespace talvex::console {

namespace {

constexpr const char* kStandardPrinter = "PRN";

// The runtime's error code of a file that could not be opened: a missing directory on the way is
// PATH NOT FOUND (creating a file fails with ENOENT only for that).
int open_error(int err) { return err == ENOENT ? files::PATH_NOT_FOUND : files::code_of_errno(err); }

// "LPT1".."LPT3" as 0..2; -1 for any other name.
int lpt_index(std::string_view upper_name) {
  if (upper_name.size() != 4 || upper_name.substr(0, 3) != "LPT") return -1;
  char n = upper_name[3];
  return n >= '1' && n <= '3' ? n - '1' : -1;
}

// Opens a report's file: appended when asked and it exists, else created or emptied; -1 (errno
// set) when it cannot be opened.
int open_file(const std::filesystem::path& file, bool append) {
  int fd = append ? ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
  if (fd < 0) fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd;
}

std::filesystem::path file_path(const std::filesystem::path& station, std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  std::filesystem::path file(name);
  return file.is_absolute() ? file : station / file;
}

}  // namespace

DeviceTarget device_target(std::string_view device_text, const std::filesystem::path& station) {
  using Kind = DeviceTarget::Kind;
  std::string_view text = text::clip(device_text);
  bool append = !text.empty() && text[0] == '+';
  std::string name(text::trim(append ? text.substr(1) : text));
  std::string upper = text::upper(name);
  DeviceTarget target;
  if (upper.empty() || upper == kStandardPrinter) return target;
  if (upper == "NUL") {
    target.kind = Kind::discard;
    target.name = upper;
  } else if (int lpt = lpt_index(upper); lpt >= 0) {
    target.kind = Kind::local_printer;
    target.name = upper;
    target.lpt = lpt;
  } else {
    target.kind = Kind::file;
    target.file = file_path(station, name);
    target.name = std::move(name);
    target.append = append;
  }
  return target;
}

Printers::Printers(PrinterPlaces places, Paper paper) : places_(std::move(places)), paper_(paper) {}

Printers::~Printers() { finish(); }

PrinterOutput& Printers::open(std::string_view device_text, int& error) {
  error = 0;
  DeviceTarget target = device_target(device_text, places_.station);
  switch (target.kind) {
    case DeviceTarget::Kind::standard_printer: return standard_printer();
    case DeviceTarget::Kind::discard: return *printer("NUL", [] { return discarding_output("NUL"); });
    case DeviceTarget::Kind::local_printer: return local_printer(target.name, target.lpt, error);
    case DeviceTarget::Kind::file: break;
  }
  if (names_pdf(target.file)) return pdf(target, error);
  int fd = open_file(target.file, target.append);
  if (fd < 0) {
    error = open_error(errno);
    return standard_printer();
  }
  outputs_.push_back({descriptor_output(target.name, fd), false});
  return *outputs_.back().out;
}

PrinterOutput& Printers::local_printer(const std::string& name, int index, int& error) {
  for (const char* dir : {"usb/lp", "lp"}) {
    std::filesystem::path device = places_.devices / (dir + std::to_string(index));
    std::error_code ec;
    if (!std::filesystem::exists(device, ec)) continue;
    PrinterOutput* out = printer(name, [&]() -> std::unique_ptr<PrinterOutput> {
      int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return nullptr;
      return descriptor_output(name, fd);
    });
    if (out) return *out;
    error = files::code_of_errno(errno);
    break;
  }
  return standard_printer();
}

// A PDF is kept open like a printer: the report that continues the printout under the append
// prefix writes on into the same document.
PrinterOutput& Printers::pdf(const DeviceTarget& target, int& error) {
  PrinterOutput* out = printer(target.name, [&] { return pdf_output(target.name, target.file, target.append, paper_); });
  if (out) return *out;
  error = open_error(errno);
  return standard_printer();
}

PrinterOutput& Printers::standard_printer() {
  return *printer(kStandardPrinter, [this]() -> std::unique_ptr<PrinterOutput> {
    std::filesystem::path lp = find_lp();
    if (!lp.empty()) return print_job(kStandardPrinter, lp);
    std::filesystem::path file = places_.station / kNoPrintSystemFile;
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) return descriptor_output(kStandardPrinter, fd);
    return failed_output(kStandardPrinter, std::string(files::error_text_of(open_error(errno))));
  });
}

PrinterOutput* Printers::printer(const std::string& name,
                                 const std::function<std::unique_ptr<PrinterOutput>()>& make) {
  for (Open& o : outputs_)
    if (o.printer && o.out->name() == name) return o.out.get();
  std::unique_ptr<PrinterOutput> out = make();
  if (!out) return nullptr;
  outputs_.push_back({std::move(out), true});
  return outputs_.back().out.get();
}

void Printers::close(PrinterOutput& out) {
  auto it = std::find_if(outputs_.begin(), outputs_.end(),
                         [&](const Open& o) { return o.out.get() == &out; });
  if (it == outputs_.end()) return;
  if (it->printer) {
    out.flush();
    note(out);
    return;
  }
  out.finish();
  note(out);
  outputs_.erase(it);
}

void Printers::finish() {
  for (Open& o : outputs_) {
    o.out->finish();
    note(*o.out);
  }
  outputs_.clear();
}

void Printers::note(const PrinterOutput& out) {
  if (out.failed() && !failure_) failure_ = Failure{out.name(), out.cause()};
}

}  // namespace talvex::console
