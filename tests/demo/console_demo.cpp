// talvex_console_demo: a screen of the console on the terminal backend, for the end-to-end tests
// and for trying a terminal by hand. It shows a frame, coloured texts and code-page-437 glyphs,
// and echoes the code of every key it reads, numbered; Ctrl-Esc or q ends it. The key # is
// refused with the beep, as a field refuses a character: neither counted nor echoed.
//
// talvex_console_demo --crash=KIND makes the key ! crash it, for the tests of the terminal given
// back on a crash: segv (a write through a null pointer), bus (a read past the end of a mapped
// file), fpe (an integer division by zero), ill (an illegal instruction), stack (a stack overflow).
//
// talvex_console_demo --log=FILE also writes the code of every key it reads to FILE, one a line,
// as it reads it, for scripts that try what each key of a terminal arrives as; then only q ends
// it, so that Ctrl-Esc can be tried too.
#include <sys/mman.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/console/console.h"
#include "runtime/console/keys.h"
#include "runtime/terminal/terminal_backend.h"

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
  con.write(5, 3, "Glyphs: \x18 up  \x19 down  √ check  ┌─┐│└┘", attr(15, 1));
  con.write(6, 3, "RED ON GREY", attr(4, 7));
  con.write(6, 16, "BLUE ON BLACK", attr(1, 0));
  con.write(6, 31, "BRIGHT WHITE ON RED", attr(15, 4));
  con.write(8, 3, "Press keys; Ctrl-Esc or q ends, # is refused.", attr(7, 1));
}

void echo(Console& con, int count, int key) {
  std::string line = "Key #" + std::to_string(count) + ": " + std::to_string(key);
  con.blank(10, 3, 1, 40, attr(7, 1));
  con.write(10, 3, line, attr(11, 1));
}

// The faults are made where the undefined-behaviour sanitizer does not look: it would report them
// and abort before the signal came. The address sanitizer still sees them.
int* volatile null_pointer = nullptr;
volatile int zero = 0;
volatile int seven = 7;  // not 1: 1 / x needs no division, and the compiler knows it
volatile bool deeper_still = true;

__attribute__((no_sanitize("undefined"))) void write_through_null() { *null_pointer = 1; }

void read_past_mapped_file() {
  int empty = memfd_create("talvex_console_demo", 0);
  auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, empty, 0));
  if (page != MAP_FAILED) zero = page[0];
}

__attribute__((no_sanitize("undefined"))) void divide_by_zero() { zero = seven / zero; }

void illegal_instruction() { __builtin_trap(); }

int recurse_without_end(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (!deeper_still) return frame[0];
  return recurse_without_end(depth + 1) + frame[0];
}

void overflow_stack() { recurse_without_end(0); }

using MakeCrash = void (*)();
struct Crash {
  std::string_view kind;
  MakeCrash make;
};
constexpr Crash kCrashes[] = {
    {"segv", write_through_null}, {"bus", read_past_mapped_file}, {"fpe", divide_by_zero},
    {"ill", illegal_instruction}, {"stack", overflow_stack}};

struct Options {
  MakeCrash crash = nullptr;
  std::FILE* log = nullptr;
};

// The crash KIND names. Throws on an unknown kind.
MakeCrash crash_named(std::string_view kind) {
  for (const Crash& c : kCrashes)
    if (kind == c.kind) return c.make;
  throw std::invalid_argument("unknown crash: " + std::string(kind));
}

// --crash=KIND and --log=FILE, each optional. Throws on anything else and on a log that cannot be
// opened.
Options options(int argc, char** argv) {
  constexpr std::string_view kCrash = "--crash=", kLog = "--log=";
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with(kCrash)) {
      o.crash = crash_named(arg.substr(kCrash.size()));
    } else if (arg.starts_with(kLog)) {
      o.log = std::fopen(argv[i] + kLog.size(), "w");
      if (!o.log) throw std::runtime_error("cannot write " + std::string(arg.substr(kLog.size())));
    } else {
      throw std::invalid_argument(
          "usage: talvex_console_demo [--crash=segv|bus|fpe|ill|stack] [--log=FILE]");
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options o = options(argc, argv);
    talvex::terminal::TerminalBackend backend;
    Console con(backend);
    draw(con);
    for (int count = 1;;) {
      int key = con.wait_key();
      if (o.log) {
        std::fprintf(o.log, "%d\n", key);
        std::fflush(o.log);  // read while the demo runs
      }
      if (key == 'q' || (key == talvex::keys::kCtrlEsc && !o.log)) break;
      if (key == '!' && o.crash) o.crash();
      if (key == '#') con.tone();
      else echo(con, count++, key);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talvex_console_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
