// The mapping of device texts to outputs (printer.h). Names compare without regard to case, as
// DOS device names do. Every output is kept until the printout ends and reused when another
// report of the same printout names it again (the main report under the append prefix), so that
// a file replaced is put in place once, whole, when the printout ends.
#include "runtime/printer/printer.h"

#include <errno.h>

#include <algorithm>

#include "runtime/files/error.h"
#include "runtime/files/sqlite_error.h"
#include "runtime/os/output_file.h"
#include "runtime/printer/pdf_job.h"
#include "runtime/printer/printer_outputs.h"
#include "runtime/text/strings.h"

namespace talvex::printer {

namespace {

constexpr const char* kStandardPrinter = "PRN";

// The runtime's error code of a file that could not be opened (os::OutputFile::error): a missing
// directory on the way is PATH NOT FOUND (creating a file fails with ENOENT only for that).
int open_error(int err) {
  switch (err) {
    case os::kNoReader: return files::NO_READER;
    case os::kNotRegular: return files::NOT_A_REGULAR_FILE;
    case ENOENT: return files::PATH_NOT_FOUND;
    default: return files::code_of_errno(err);
  }
}

// "LPT1".."LPT3" as 0..2; -1 for any other name.
int lpt_index(std::string_view upper_name) {
  if (upper_name.size() != 4 || upper_name.substr(0, 3) != "LPT") return -1;
  char n = upper_name[3];
  return n >= '1' && n <= '3' ? n - '1' : -1;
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
  PrinterOutput& out = route(target, error);
  if (error != 0 && !fallback_)
    fallback_ = Fallback{target.name, std::string(files::error_text_of(error)), standard_went_to_};
  return out;
}

PrinterOutput& Printers::route(const DeviceTarget& target, int& error) {
  switch (target.kind) {
    case DeviceTarget::Kind::standard_printer: return standard_printer();
    case DeviceTarget::Kind::discard: return *printer("NUL", [] { return discarding_output("NUL"); });
    case DeviceTarget::Kind::local_printer: return local_printer(target.name, target.lpt, error);
    case DeviceTarget::Kind::file: break;
  }
  PrinterOutput* out = printer(target.name, [&]() -> std::unique_ptr<PrinterOutput> {
    // A printout never replaces a file of the station's data, which the program holds open.
    if (os::leads_into(target.file, places_.station / "DBDATA")) {
      error = files::ACCESS_DENIED;
      return nullptr;
    }
    bool pdf = names_pdf(target.file);
    os::OutputFile file(target.file,
                        pdf ? os::Write::replace_regular : target.append ? os::Write::append : os::Write::replace, ".");
    if (file.error()) {
      error = open_error(file.error());
      return nullptr;
    }
    if (pdf) return pdf_job(target.name, std::move(file), target.append, paper_, places_.pdf_helper);
    return file_output(target.name, std::move(file));
  });
  return out ? *out : standard_printer();
}

PrinterOutput& Printers::local_printer(const std::string& name, int index, int& error) {
  for (const char* dir : {"usb/lp", "lp"}) {
    std::filesystem::path device = places_.devices / (dir + std::to_string(index));
    std::error_code ec;
    if (!std::filesystem::exists(device, ec)) continue;
    PrinterOutput* out = printer(name, [&]() -> std::unique_ptr<PrinterOutput> {
      os::OutputFile file(device, os::Write::append);
      if (file.error()) {
        error = open_error(file.error());
        return nullptr;
      }
      return file_output(name, std::move(file));
    });
    if (out) return *out;
    break;
  }
  return standard_printer();
}

PrinterOutput& Printers::standard_printer() {
  return *printer(kStandardPrinter, [this]() -> std::unique_ptr<PrinterOutput> {
    std::filesystem::path lp = find_lp();
    standard_went_to_ = lp.empty() ? kNoPrintSystemFile : "the print queue";
    if (!lp.empty()) return print_job(kStandardPrinter, lp);
    os::OutputFile file(places_.station / kNoPrintSystemFile, os::Write::append);
    if (!file.error()) return file_output(kStandardPrinter, std::move(file));
    return failed_output(kStandardPrinter, std::string(files::error_text_of(open_error(file.error()))));
  });
}

PrinterOutput* Printers::printer(const std::string& name,
                                 const std::function<std::unique_ptr<PrinterOutput>()>& make) {
  for (const std::unique_ptr<PrinterOutput>& o : outputs_)
    if (o->name() == name) return o.get();
  std::unique_ptr<PrinterOutput> out = make();
  if (!out) return nullptr;
  outputs_.push_back(std::move(out));
  return outputs_.back().get();
}

void Printers::close(PrinterOutput& out) {
  out.flush();
  note(out);
}

void Printers::finish() {
  for (const std::unique_ptr<PrinterOutput>& o : outputs_) {
    o->finish();
    note(*o);
  }
  outputs_.clear();
}

void Printers::note(const PrinterOutput& out) {
  if (out.failed() && !failure_) failure_ = Failure{out.name(), out.cause()};
}

}  // namespace talvex::printer
