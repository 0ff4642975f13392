// The memo sheet RPTMEM: the contact's memo line by line, from line 1 (always) to its last line
// that holds any text, blank lines between them included. It sounds no "K".
#include <string>

#include "engines/report.h"
#include "printing/printout.h"
#include "printing/procedures.h"
#include "runtime/text/strings.h"

namespace talvex {
namespace {

constexpr int kLines = data::LOG_MEMO_SIZE / data::LOG_MEMO_LINE;  // 18

std::string_view memo_line(const data::LogRecord& log, int n) {
  return text::slice(log.MEMO, static_cast<size_t>((n - 1) * data::LOG_MEMO_LINE), data::LOG_MEMO_LINE);
}

// The number of the last memo line with text; 1 when lines 2 to 18 are all blank.
int last_line(const data::LogRecord& log) {
  int n = kLines;
  while (n > 1 && text::trim(memo_line(log, n)).empty()) --n;
  return n;
}

}  // namespace

void RPTMEM(data::Program& p) {
  engines::Printout out;
  out.setting = &p.SYS.RPT_MEM;
  out.report = {.header = engines::Section({}), .footer = engines::Section({})};
  out.print = [](data::Program& p, engines::ReportRun& run) {
    int n = 1;
    engines::Section line({"  mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"},
                          {engines::put('m', data::LOG_MEMO_LINE,
                                        [&] { return std::string(memo_line(p.LOG, n)); })});
    for (int last = last_line(p.LOG); n <= last; ++n) run.detail(line);
    run.detail(engines::Section({}));
    run.detail(engines::Section({}));
  };
  run_printout(p, out);
}

}  // namespace talvex
