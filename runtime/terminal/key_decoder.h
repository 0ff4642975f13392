// Terminal input to key codes (keys.h). Bytes from the tty go in, key codes come out; no I/O, so
// every terminal's sequences can be tested as plain byte strings.
//
// Two stages. The sequence stage turns bytes into (key, modifiers): legacy CSI/SS3 sequences
// (xterm, VTE, Konsole, foot, tmux, the Linux console and the rxvt forms that do not clash), xterm
// modifyOtherKeys (CSI 27;m;k~), the kitty keyboard protocol (CSI k;m u), Alt as ESC + key,
// control bytes and UTF-8 text as their characters' key codes; then the modifiers are folded into the
// key codes that exist. The binding stage adds the second bindings (docs/keys.md) that give every
// key a form all terminals can send: Ctrl-J for Ctrl-Enter, Ctrl-F + digit for the F keys, ...
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace talvex::terminal {

// How long an unfinished escape sequence may wait for its next byte before it is taken as it
// stands (a lone Esc is the Esc key): terminals send a sequence in one write, people are slower.
constexpr int kEscTimeoutMs = 50;
// The longest sequence taken: one still unfinished at this length is taken as it stands, as at a
// timeout.
constexpr size_t kMaxHeld = 128;

class KeyDecoder {
 public:
  // Decodes bytes, appending the key codes they complete to out. Bytes of an unfinished sequence
  // are kept for the next call.
  void feed(std::string_view bytes, std::vector<int>& out);

  // True while an unfinished sequence is held: the caller waits at most kEscTimeoutMs for more
  // input and then calls expire().
  bool waiting() const { return !pending_.empty(); }

  // No more bytes came in time: decodes what is held as complete (ESC alone is Esc).
  void expire(std::vector<int>& out);

 private:
  void decode(bool complete, std::vector<int>& out);
  void bind(int key, std::vector<int>& out);

  std::string pending_;
  // Progress through the F-key binding: Ctrl-F seen, and the modifier letter typed after it.
  bool f_prefix_ = false;
  int f_offset_ = 0;
};

}  // namespace talvex::terminal
