// The report engine: the report's operations and the printout skeleton.
//
// While a report runs:
// 1. it is open from its first detail (or open()) to close(); its output comes from the
//    printout's Printers and is handed back to them on close;
// 2. the line number is the number of the line the next section starts on, counting the header's
//    lines; lines on page counts only body lines (details and the footer's fill), never the header;
// 3. a detail never makes lines on page exceed a non-zero page length unless the section alone is
//    longer than the page; a section without lines never breaks a page.
#include "engines/report.h"

#include "runtime/printer/printer.h"
#include "runtime/text/strings.h"

namespace talvex::engines {

struct ReportRun::State {
  Program& p;
  const Report& report;
  printer::Printers& printers;
  printer::PrinterOutput* out = nullptr;
  int lines_on_page = 0;
  int16_t own_page = 0, own_line = 0;  // for a report without MEM's numbers

  int16_t& page() { return report.page ? *report.page : own_page; }
  int16_t& line() { return report.line ? *report.line : own_line; }
  void header();
};

ReportRun::ReportRun(Program& p, const Report& report, printer::Printers& printers)
    : s_(std::make_unique<State>(State{p, report, printers})) {}

ReportRun::~ReportRun() { close(); }

void ReportRun::open() {
  if (s_->out) return;
  s_->lines_on_page = 0;
  int error = 0;
  s_->out = &s_->printers.open(s_->report.device ? s_->report.device->str() : std::string(), error);
  s_->p.FILES.set_error(error);
  s_->line() = 1;
  s_->page() = 0;
  s_->header();
}

void ReportRun::State::header() {
  ++page();
  line() = 1;
  if (report.header) {
    out->write(report.header->format());
    line() = static_cast<int16_t>(report.header->lines() + 1);
  }
  lines_on_page = 0;
}

void ReportRun::detail(const Section& section) {
  open();
  int length = s_->report.page_length;
  if (length != 0 && s_->lines_on_page + section.lines() > length) {
    if (s_->lines_on_page <= length) footer();
    s_->header();
  }
  s_->out->write(section.format());
  s_->line() = static_cast<int16_t>(s_->line() + section.lines());
  s_->lines_on_page += section.lines();
}

void ReportRun::footer() {
  if (!s_->out || !s_->report.footer) return;
  int length = s_->report.page_length;
  int fill = length == 0 || s_->lines_on_page > length ? 0 : length - s_->lines_on_page;
  s_->line() = static_cast<int16_t>(s_->line() + fill);
  std::string image = s_->report.footer->format();
  s_->out->write("\r" + std::string(fill, '\n') + image);
  s_->line() = static_cast<int16_t>(s_->line() + s_->report.footer->lines());
  s_->lines_on_page += fill + s_->report.footer->lines();
}

void ReportRun::close() {
  if (!s_->out) return;
  footer();
  s_->printers.close(*s_->out);
  s_->out = nullptr;
}

bool ReportRun::is_open() const { return s_->out != nullptr; }
int ReportRun::lines_on_page() const { return s_->lines_on_page; }
bool ReportRun::failed() const { return s_->out && s_->out->failed(); }

namespace {

// Step 5: the output started by a lone CR through a report of its own: this starts a file anew
// (its old contents replaced when the printout ends whole), appends to it under the append
// prefix, or starts a printer.
void start_output(Program& p, printer::Printers& printers) {
  Report start{.device = &p.MEM.RPT_DEVICE};
  ReportRun run(p, start, printers);
  run.detail(Section({}));
  run.close();
}

void print_main_report(Program& p, const Printout& printout, printer::Printers& printers) {
  Report report = printout.report;
  report.device = &p.MEM.RPT_DEVICE;
  report.page = &p.MEM.RPT_PAGE;
  report.line = &p.MEM.RPT_LINE;
  ReportRun run(p, report, printers);
  run.open();
  if (printout.print) printout.print(p, run);
  run.close();
}

}  // namespace

bool run_report(Program& p, const Printout& printout, const ReportSignals& signals) {
  if (printout.precondition && !printout.precondition(p)) return false;
  if (signals.morse) signals.morse(p, "R");
  text::FixedText& device = p.MEM.RPT_DEVICE;
  device.assign(printout.setting ? std::string_view(*printout.setting) : std::string_view());
  if (printout.prepare) printout.prepare(p);
  printer::Printers printers({.station = p.FILES.root()}, printout.paper);
  start_output(p, printers);
  // The main report continues the output just started instead of emptying it again.
  bool prefixed = device.str()[0] != '+';
  if (prefixed) device.assign("+" + device);
  print_main_report(p, printout, printers);
  if (prefixed) device.assign(device.str().substr(1));
  printers.finish();
  const auto& failure = printers.failure();
  if (!signals.message) return !failure;
  if (failure)
    signals.message(p, "ERROR: Printing to " + failure->device + " failed: " + failure->cause + "!");
  else if (const auto& fallback = printers.fallback())
    signals.message(p, "WARNING: " + fallback->device + " could not be opened (" + fallback->cause + "); printed to " +
                           fallback->went_to + ".");
  return !failure;
}

}  // namespace talvex::engines
