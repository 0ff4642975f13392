// UPDLOG_M: the memo of the contact in the entry form, 18 lines of 51 characters seen 5 at a time
// in a window over the lower part of the form. It edits the buffer only; the form writes it.
#include <string>

#include "engines/screen.h"
#include "logbook/procedures.h"
#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/layout.h"
#include "runtime/console/palette.h"
#include "runtime/console/window.h"

namespace talvex {
namespace {

// The window has no frame and covers fields of the form: a colour of its own sets it apart.
constexpr int kVisibleLines = 5;

enum Field : int { FIRST = 1, TEXT = 2, END = 3 };

void draw(console::Window& w) {
  w.write(1, 13, "....:....1....:....2....:....3....:....4....:....5<");
  for (int col : {6, 69}) {
    w.write(2, col, "↑");
    w.write(6, col, "↓");
  }
  for (int col : {5, 68}) {
    w.write(3, col, "Max");
    w.write(4, col, "18");
  }
  w.write(5, 4, "Lines");
  w.write(5, 67, "Lines");
}

}  // namespace

void UPDLOG_M(data::Program& p) {
  console::Window w(p.con, 15, 4, 6, 74, console::kMemoAttr);
  p.con.cursor_off();
  draw(w);
  console::Layout layout(w, "UPDLOG_M");
  layout.pass(5, 72);
  layout.text(2, 13, kVisibleLines, data::LOG_MEMO_LINE, data::LOG_MEMO_SIZE / data::LOG_MEMO_LINE, p.LOG.MEMO)
      .help("LOGMEMO");
  layout.pass(2, 64);
  layout.show_all();
  // Ctrl-Esc aborts the editing of this window: the memo is put back as it was, so that
  // accepting the form afterwards does not write what was abandoned here.
  const std::string before = p.LOG.MEMO;
  for (;;) {
    engines::set_completion_keys(layout);
    int n = layout.edit();
    int key = layout.last_key();
    if (key == keys::kCtrlEsc) {
      p.LOG.MEMO = before;
      return;
    }
    if (key == keys::kCtrlEnter) {
      layout.read_all();
      layout.whole_pass();
    } else if (n == FIRST && key == keys::kEsc) {
      return;
    } else if (n == END) {
      p.ACTION = data::DONE;
      return;
    }
  }
}

}  // namespace talvex
