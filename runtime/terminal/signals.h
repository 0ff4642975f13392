// The terminal held by the backend, given back and taken again by signal handlers: a fatal signal
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT) gives it back and ends the program, a crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL) gives it back and goes on as it would have, exit() gives it
// back; a stop (SIGTSTP, SIGTTIN, SIGTTOU) gives it back before the process stops and SIGCONT
// takes it again; SIGWINCH marks a resize. One terminal at a time, in one static record.
#pragma once
#include <signal.h>
#include <termios.h>

#include <string_view>

namespace talvex::terminal {

// Whether a backend holds the terminal.
bool terminal_held();
// Records the terminal to hold: keys on in, screen on out, mode the one to give back; no settings
// yet.
void prepare_terminal(int in, int out, const termios& mode);
// Adds bytes to what takes the terminal and what gives it back (undone in the reverse order);
// throws std::logic_error when they outgrow the record.
void add_settings(std::string_view on, std::string_view off);
// Installs the handlers and holds the terminal; SIGWINCH stays blocked except in a wait with
// wait_mask().
void hold_terminal();
// Gives the terminal back, if taken, and the handlers and the signal mask as they were.
void release_terminal();
// Takes the terminal (raw mode, then the settings; when is tcsetattr's TCSANOW or TCSAFLUSH) if
// it is held and not taken and the process is in the foreground; whether it did.
bool take_terminal_now(int when);

// Set while the terminal is taken over; a signal handler clears it when it gives it back.
const volatile sig_atomic_t& terminal_taken();
// Whether the terminal is held but given back (the job is in the background).
bool given_back();
// The signal mask of a wait: the one before, with SIGWINCH let through.
const sigset_t& wait_mask();
// Whether the screen must be drawn in full: a resize came, or the terminal was taken again (by
// SIGCONT, or here for a job brought to the foreground without one). Clears both.
bool redraw_due();

}  // namespace talvex::terminal
