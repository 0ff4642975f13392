// talvex_console_demo: a screen of the console on the terminal backend, for the end-to-end tests
// and for trying a terminal by hand. It shows a frame, coloured texts and code-page-437 glyphs,
// and echoes the code of every key it reads, numbered; Ctrl-Esc or q ends it.
#include <cstdio>
#include <exception>
#include <string>

#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/console/terminal_backend.h"

namespace {

using talvex::console::attr;
using talvex::console::Console;

void draw(Console& con) {
  con.blank(1, 1, 25, 80, attr(7, 1));
  con.frame(1, 1, 25, 80, talvex::console::FrameStyle::Double);
  con.write(1, 30, " <CONSOLE DEMO> ", attr(14, 1));
  // PC colours 0..15 as backgrounds, their numbers in a contrasting foreground.
  for (int c = 0; c < 16; ++c) {
    std::string label = " " + std::to_string(c) + (c < 10 ? "  " : " ");
    con.write(3, 3 + 4 * c, label, attr(c == 0 ? 15 : 0, c));
  }
  con.write(5, 3, "Glyphs: \x18 up  \x19 down  \xFB check  \xDA\xC4\xBF\xB3\xC0\xD9", attr(15, 1));
  con.write(6, 3, "RED ON GREY", attr(4, 7));
  con.write(6, 16, "BLUE ON BLACK", attr(1, 0));
  con.write(6, 31, "BRIGHT WHITE ON RED", attr(15, 4));
  con.write(8, 3, "Press keys; Ctrl-Esc or q ends.", attr(7, 1));
}

void echo(Console& con, int count, int key) {
  std::string line = "Key #" + std::to_string(count) + ": " + std::to_string(key);
  con.blank(10, 3, 1, 40, attr(7, 1));
  con.write(10, 3, line, attr(11, 1));
}

}  // namespace

int main() {
  try {
    talvex::console::TerminalBackend backend;
    Console con(backend);
    draw(con);
    for (int count = 1;; ++count) {
      int key = con.wait_key();
      if (key == talvex::keys::kCtrlEsc || key == 'q') break;
      echo(con, count, key);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talvex_console_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
