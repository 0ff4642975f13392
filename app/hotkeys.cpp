// The hot keys: F7, F8 and F9 open the country, IOTA and frequency tables over whatever screen
// waits below the main menu. CHECK is the console's idle procedure: it makes the three keys
// completion keys of the waiting screen, so a press ends that screen's wait; the screen acts on
// the key as on any other (a menu completes its field), and at its next wait CHECK finds the key
// as the last key and opens the table, or only beeps when that table is already in front, which
// it tells by the tag shown at the table's place on the screen.
#include <array>
#include <type_traits>

#include "app/shell.h"
#include "data/kept_record.h"
#include "reference/procedures.h"
#include "runtime/console/keys.h"
#include "services/messages.h"

namespace talvex {
namespace {

// Runs a table over a screen that may be editing a record of the same file (the country form
// under F7): that screen gets its record buffer, its current record and ACTION back afterwards,
// and the table browses even when the screen beneath is a lookup.
template <auto File, class Record, void (*Table)(data::Program&)>
void run_over(data::Program& p) {
  data::KeptRecord<std::remove_reference_t<decltype(p.*File)>, Record> kept(p.*File);
  data::KeptAction action(p, data::DONE);
  Table(p);
  if (!kept.put_back()) {
    // The table removed the screen's record: a change beneath now stores its record anew; a
    // delete has nothing left to do.
    if (action.kept() == data::CHANGE) action.answer(data::ADD);
    else if (action.kept() == data::DELETE) action.answer(data::DONE);
  }
}

struct HotKey {
  int key;
  engines::Frame (*frame)();  // the table's window: its tag and where the tag stands
  void (*open)(data::Program&);
};

constexpr std::array<HotKey, 3> kHotKeys{{
    {keys::F(7), TBLCOU1_FRAME, run_over<&data::Program::COU, data::CountryRecord, TBLCOU1>},
    {keys::F(8), TBLIOT1_FRAME, run_over<&data::Program::IOT, data::IotaRecord, TBLIOT1>},
    {keys::F(9), TBLFRQ1_FRAME, run_over<&data::Program::FRQ, data::FrequencyRecord, TBLFRQ1>},
}};

// Whether the table of h is in front: its tag shows where its window puts it.
bool in_front(const console::Console& con, const HotKey& h) {
  engines::Frame frame = h.frame();
  std::string tag = "<" + frame.tag + ">";
  engines::ScreenPlace at = engines::tag_place(frame);
  return con.read_text(at.row, at.col, static_cast<int>(tag.size())) == tag;
}

}  // namespace

void CHECK(data::Program& p) {
  console::Console& con = p.con;
  con.remove_idle();  // not re-entered while a table it opened runs
  for (const HotKey& h : kHotKeys) con.add_completion_key(h.key);
  for (const HotKey& h : kHotKeys) {
    if (con.last_key() != h.key) continue;
    if (!in_front(con, h)) {
      h.open(p);
    } else {
      con.tone();
      PUTKBD2(p, "\x1b");
      con.wait_key();  // the plain ESC, key code 27, which no screen takes as a command
    }
    break;
  }
  con.set_idle([&p] { CHECK(p); }, 0);
}

}  // namespace talvex
