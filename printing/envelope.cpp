// The envelope RPTENV: the address of the station worked, from column 11 below nine empty lines,
// with the contact's country; it ends with a form feed, so each envelope starts a new sheet.
#include <string>

#include "engines/report.h"
#include "printing/contact.h"
#include "printing/printout.h"
#include "printing/procedures.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {

void RPTENV(data::Program& p) {
  std::string postal_line;
  engines::Printout out;
  out.setting = &p.SYS.RPT_ENV;
  out.paper = printer::Paper::envelope;
  out.prepare = [&postal_line](data::Program& p) {
    postal_line = std::string(text::clip(p.LOG.POSTAL_CODE)) + " " + std::string(text::clip(p.LOG.POSTAL_NAME));
    read_contact_country(p);
  };
  out.report = {.header = engines::Section({}), .footer = engines::Section({})};
  out.print = [&postal_line](data::Program& p, engines::ReportRun& run) {
    using engines::put_text;
    MORSE(p, "K");
    run.detail(engines::Section({"", "", "", "", "", "", "", "", "",
                                 "          OOOOOOOOOOOOOOOOOOOOOOOOO",
                                 "          AAAAAAAAAAAAAAAAAAAAAAAAA",
                                 "          PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP",
                                 "          RRRRRRRRRRRRRRRRRRRRRRRRR",
                                 "          NNNNNNNNNNNNNNNNNNNNNNNNN "},
                                {put_text('O', 25, p.LOG.OPERATOR), put_text('A', 25, p.LOG.ADDRESS),
                                 put_text('P', 36, postal_line), put_text('R', 25, p.LOG.PROVINCE),
                                 put_text('N', 25, p.COU.COUNTRY)}));
    run.detail(engines::Section({""}, {}, std::string_view(&engines::kFF, 1)));
  };
  run_printout(p, out);
}

}  // namespace talvex
