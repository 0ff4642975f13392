// What completion code and hooks can do with the running form.
#include "engines/form.h"

#include "engines/failure.h"
#include "runtime/files/error.h"
#include "runtime/text/strings.h"

namespace talvex::engines {

// Carries out what checks and completion code ask of the running form: cursor moves go to the
// layout, while ACTION steers lookups and writes.
void FormRun::refuse() {
  p.con.tone();
  layout_.next_field(layout_.field());
}

void FormRun::message(std::string_view text) { p.MEM.MESSAGE = text; }

bool FormRun::lookup(const Procedure& table, const files::RecordFile& looked_in) {
  if (files::read_failed(looked_in.error_code())) {
    p.con.stop_dialog(failure_text(looked_in.error_text(), "Ved lesing fra " + looked_in.definition().name));
    return false;
  }
  data::KeptAction kept(p, data::SELECT);
  table(p);
  // Evaluated before kept is destroyed and puts the form's own ACTION back.
  return p.ACTION == data::DONE;
}

bool FormRun::write_by_action() {
  files::RecordFile& f = *form_.file;
  switch (p.ACTION) {
    case data::ADD: f.add(); break;
    case data::CHANGE: f.put(); break;
    case data::DELETE: f.remove(); break;
    // Without a request nothing is written, yet complete_last() counts the form as done.
    default: return true;
  }
  return f.error_code() == files::NO_ERROR;
}

}  // namespace talvex::engines
