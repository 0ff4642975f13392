// The output devices of the reports: what a device text names on this machine.
//
// A device text is a file name (relative to the station directory, "\" read as "/"), the same
// with the append prefix "+", a file name ending in ".PDF" (the printout drawn into a PDF on its
// paper by the PDF helper program, pdf_job.h), a printer name ("PRN", "LPT1"-"LPT3", or blank) or "NUL". An LPT
// name is the machine's printer device (/dev/usb/lpN-1, else /dev/lpN-1) when it has one; PRN, a
// blank text and an LPT name without its device go to the standard printer: the default print
// queue through `lp -o raw`, started without a shell with the bytes on its standard input, or,
// where there is no `lp` on PATH, the file PRINTER.TXT in the station directory (appended).
//
// One Printers object serves one printout. Every output stays open until the printout ends, so
// that the reports of one printout make one print job, one PDF document, one file. A file named
// without the append prefix is written aside and put in place of the old one only when the
// printout ends whole (runtime/os/output_file.h); an appended file is written in place, a fifo
// or device written through (a fifo that no program reads is a device that cannot be opened).
// Writes are buffered; the first write that fails is kept as the printout's failure (device and
// cause) and every later byte for that output is dropped, so a failure never passes as success.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/printer/pdf/paper.h"

namespace talvex::printer {

// One open output: a file, a printer device, a print job, or nothing (NUL).
class PrinterOutput {
 public:
  virtual ~PrinterOutput() = default;
  // Buffers printed text (UTF-8 with the printer's control bytes) as the device's bytes
  // (encode); dropped once the output has failed.
  void write(std::string_view text);
  bool failed() const { return !cause_.empty(); }
  const std::string& name() const { return name_; }
  const std::string& cause() const { return cause_; }

 protected:
  explicit PrinterOutput(std::string name) : name_(std::move(name)) {}
  // Sends the buffered bytes on; false (with cause) when the device refused them.
  bool flush();
  // Flushes and lets go of the device; false when anything failed.
  virtual bool finish();
  void fail(std::string cause);
  // The bytes the device gets for text: code page 437, each character outside it as its fallback
  // (printer_text.h), for a printer or a file; a device that draws its own letters (a PDF) takes
  // the text as it is.
  virtual std::string encode(std::string_view text) const;

 private:
  friend class Printers;
  // Writes bytes to the device in full; sets the cause and returns false when it cannot.
  virtual bool send(std::string_view bytes) = 0;
  std::string name_;   // the device as the operator named it, for the failure message
  std::string cause_;  // why the output failed; empty while it works
  std::string buffer_;
};

// The PDF helper program (pdf_job.h) the program found where it was installed, for every
// printout after: the program sets it once at start-up. Empty until then, and a PDF device
// then fails as not installed.
void set_pdf_helper(std::filesystem::path program);
// How long a PDF helper may say nothing before it is taken for hung (a minute; tests shorten it).
void set_pdf_helper_patience(int ms);
const std::filesystem::path& pdf_helper();

// Where devices are looked up: the station directory and the directory of the printer devices;
// the absolute path of the PDF helper program.
struct PrinterPlaces {
  std::filesystem::path station{"."};
  std::filesystem::path devices{"/dev"};
  std::filesystem::path pdf_helper = printer::pdf_helper();
};

// What a device text names, found from the text alone without touching the file system.
struct DeviceTarget {
  enum class Kind { standard_printer, discard, local_printer, file };
  Kind kind = Kind::standard_printer;
  std::string name;            // the device as the operator named it; "LPT1".."LPT3" in capitals
  int lpt = -1;                // a local printer: 0..2 for LPT1..LPT3
  std::filesystem::path file;  // a file: its path, relative to the station directory unless absolute
  bool append = false;         // a file named with the append prefix
};
DeviceTarget device_target(std::string_view device_text, const std::filesystem::path& station);

class Printers {
 public:
  // paper: what the printout is printed on, for a PDF device.
  explicit Printers(PrinterPlaces places, Paper paper = Paper::sheet);
  ~Printers();  // ends whatever is still open, as finish() does
  Printers(const Printers&) = delete;
  Printers& operator=(const Printers&) = delete;

  // Opens the output a device text names. When it cannot be opened, the standard printer is
  // opened instead and error is set to the runtime's error code of the cause (else 0).
  PrinterOutput& open(std::string_view device_text, int& error);
  // The report using out is closed: its bytes are sent on; the output stays open for the next.
  void close(PrinterOutput& out);
  // Ends every output still open (the print jobs are handed to the print system).
  void finish();

  // The first failure of the printout: the device as named and the cause ("QSL.TXT",
  // "DISK FULL"); none while everything worked.
  struct Failure {
    std::string device, cause;
  };
  const std::optional<Failure>& failure() const { return failure_; }

  // The first device of the printout that could not be opened, so that the standard printer
  // took its output: the device as named, the cause, and where the output went ("the print
  // queue", or kNoPrintSystemFile); none while every device opened.
  struct Fallback {
    std::string device, cause, went_to;
  };
  const std::optional<Fallback>& fallback() const { return fallback_; }

 private:
  PrinterOutput& route(const DeviceTarget& target, int& error);
  PrinterOutput& local_printer(const std::string& name, int index, int& error);
  PrinterOutput& standard_printer();
  // The output of that name kept open, else the one make() opens (null when it opens none).
  PrinterOutput* printer(const std::string& name,
                         const std::function<std::unique_ptr<PrinterOutput>()>& make);
  void note(const PrinterOutput& out);

  PrinterPlaces places_;
  Paper paper_;
  std::vector<std::unique_ptr<PrinterOutput>> outputs_;
  std::optional<Failure> failure_;
  std::optional<Fallback> fallback_;
  std::string standard_went_to_;  // where the standard printer's output goes, once it is open
};

// The file that keeps the standard printer's output on a machine without a print system.
inline constexpr const char* kNoPrintSystemFile = "PRINTER.TXT";

}  // namespace talvex::printer
