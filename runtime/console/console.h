// The console: the virtual 25x80 screen the operator sees, the keyboard with its type-ahead, the
// idle and end procedures, help, the stop dialog, tones and the clock. Everything shown is held in
// one cell buffer, so reading text back from the screen sees exactly what the operator sees; the
// buffer goes to the backend only when the program waits for a key or asks for it (present).
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/console/backend.h"

namespace talvex::console {

class Layout;

// The timeout of a wait that lasts until a key comes (it is repeated): an hour.
constexpr int kForever = 100 * 60 * 60;

// A PC text attribute from a foreground and a background colour (0..15 each).
constexpr uint8_t attr(int fg, int bg) { return static_cast<uint8_t>((bg << 4) | (fg & 0x0F)); }

// The line style of a frame drawn with box-drawing characters.
enum class FrameStyle { Single, Double };

// One keystroke of the type-ahead as a PC keyboard delivers it: its character code and scan code.
// A keystroke with scan code 0 is a plain character; character 0 with a scan code an extended key.
struct Keystroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
};

// The key code of a keystroke, or 0 when it maps to none (such keystrokes are dropped when read).
// A plain character 27 is key code 27, not Esc.
int key_code(Keystroke k);

// Thrown by the stop dialog when the operator chooses to end the program. It deliberately does
// not derive from std::exception, so that no handler for ordinary errors swallows it on its way to
// run_program; the unwinding closes windows and files and the backend restores the terminal.
struct ProgramEnd {};

class Console {
 public:
  explicit Console(Backend& backend);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const ScreenImage& image() const { return image_; }

  // --- Screen. Rows and columns are 1-based screen coordinates; output is clipped to the screen.
  // Text is UTF-8, a character a cell. Without an attribute, output keeps the attributes already
  // on the screen there, unless an override colour is set: then every later output uses that
  // colour.
  void write(int row, int col, std::string_view text);
  void write(int row, int col, std::string_view text, uint8_t attr);
  void blank();
  void blank(int row, int col, int rows, int cols);
  void blank(int row, int col, int rows, int cols, uint8_t attr);
  // Sets the attributes of an area, leaving its characters.
  void paint(int row, int col, int rows, int cols, uint8_t attr);
  // Moves the lines of an area up by count (down when negative); the lines left free are blanked.
  void scroll(int row, int col, int rows, int cols, int count);
  void frame(int row, int col, int rows, int cols, FrameStyle style);
  // The characters shown at a place (clipped at the screen's edge), and one cell's attribute.
  std::string read_text(int row, int col, int length) const;
  uint8_t attr_at(int row, int col) const;

  void set_colour(uint8_t attr) { colour_ = attr; }
  void remove_colour() { colour_.reset(); }

  void cursor_off();
  void cursor(int row, int col);

  // Sends the screen to the backend now (a long operation showing progress).
  void present();

  // --- Keyboard.
  // The code of the key waiting, 0 if none; it stays waiting.
  int key_waiting();
  // Waits until a key is waiting (it stays waiting) or hundredths of clock time have passed; the
  // key's code, or 0. Midnight in between counts as time passing; the device sleeps meanwhile.
  int key_within(int hundredths);
  // Reads one key, waiting as long as it takes; it becomes the last key.
  int wait_key();
  int last_key() const { return last_key_; }
  void set_last_key(int key) { last_key_ = key; }
  // Insert or overwrite for typing in entry and text fields (Ins switches it); overwrite at start.
  bool insert_mode() const { return insert_; }
  void set_insert_mode(bool on) { insert_ = on; }
  // Empties the type-ahead, then queues up to 15 keystrokes (the rest are ignored).
  void replace_typeahead(std::span<const Keystroke> keystrokes);

  // Completion keys of the screen that is waiting in an edit (the innermost one); nothing
  // happens when no edit waits. Screens set their own through their Layout.
  Layout* waiting_layout() const;
  void add_completion_key(int key);
  void remove_completion_key(int key);
  void clear_completion_keys();

  // The item number chosen in the menu field completed last: 0 after Esc, kept until the next
  // choice, readable by the procedures the menu calls.
  int chosen() const { return chosen_; }

  // --- Procedures the console calls.
  // Called while an edit waits for a key, at most every interval_seconds (0 = as often as
  // possible). It may do anything a procedure does, including removing or replacing itself.
  void set_idle(std::function<void()> procedure, int interval_seconds);
  void remove_idle();
  // Called while an edit waits for a key, every twentieth of a second, beside the idle procedure:
  // shows what changed behind the screen without a key (the rig's frequency). Returns the watch it
  // replaces, for a screen to put back when it closes; none (empty) costs the wait nothing.
  std::function<void()> set_watch(std::function<void()> procedure);
  // Called while an edit waits for a key, every twentieth of a second, before the idle procedure
  // and the watch: work asked of the program from outside it (a backup the command asks for),
  // done where no screen is in the middle of its own. The program sets it; no screen does.
  void set_service(std::function<void()> procedure) { service_ = std::move(procedure); }
  // Called while an edit waits for a key: as each wait begins and whenever the descriptor it
  // returned the last time is readable, which the wait watches beside the keyboard (the shared
  // log's notifications). -1: none for now, and it is called again within a second. Returns the
  // procedure it replaces, for a screen to put back when it closes.
  std::function<int()> set_wake(std::function<int()> procedure);
  // Run once when the program ends (run_program).
  void set_end_procedure(std::function<void()> procedure);
  void run_end_procedure();

  // Shows message; Enter returns, Esc throws ProgramEnd. Other keys beep.
  void stop_dialog(std::string_view message);

  // The help file F1 reads ("TALVEX.HLP" in the current directory unless set), and showing one
  // topic in a scrolling window (F1 calls this with the help key of the field or screen).
  void set_help_file(std::filesystem::path path) { help_file_ = std::move(path); }
  void help(std::string_view key);

  // --- Sound and time.
  // The beep of a refused key: it never holds the program, and one that comes while a tone is
  // sounding is dropped, so that a flood of refused keys is worked off at once.
  void tone(int hz = 150, int hundredths = 16);
  // A tone of a signal (Morse): sounds after the one sounding and returns when it is over.
  void sound(int hz, int hundredths);
  int32_t clock() { return backend_.clock(); }
  int32_t today() { return backend_.today(); }

  // Whether the terminal sends Ctrl-Enter and Ctrl-Esc as keys of their own. Where it does not,
  // the main menu and the help's KEYS topic show kCtrlKeysNote.
  bool tells_ctrl_keys() const { return backend_.tells_ctrl_keys(); }

 private:
  friend class Layout;
  friend class Window;
  friend class MenuField;

  // The next key for an edit of layout: calls the idle procedure while it waits.
  int edit_key(Layout& layout);
  // The next key from the type-ahead or the backend within timeout, 0 if none.
  int next_key(int timeout_hundredths);
  void call_idle();
  // Held while a dialog of the console's own (help, stop) reads keys: the screen beneath gets its
  // colours, cursor and last key back when the dialog closes.
  struct DialogScope {
    explicit DialogScope(Console& con);
    ~DialogScope();
    Console& con;
    std::optional<uint8_t> colour;
    bool cursor_visible;
    std::optional<std::pair<int, int>> field_cursor;
    int last_key;
  };
  Cell& cell(int row, int col) { return image_.at(row, col); }
  void put(int row, int col, char32_t ch, std::optional<uint8_t> attr);
  void put_text(int row, int col, std::string_view text, std::optional<uint8_t> attr);

  // A key typed ahead or already taken from the backend, without asking the backend.
  int key_queued();

  Backend& backend_;
  ScreenImage image_;
  std::optional<uint8_t> colour_;
  bool cursor_visible_ = false;  // the program's cursor; an entry field shows its own while it waits
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  std::optional<std::pair<int, int>> field_cursor_;  // shown instead while a field waits
  bool insert_ = false;
  std::deque<Keystroke> typeahead_;
  std::deque<int> pending_;  // keys taken from the backend by key_waiting and key_within
  int last_key_ = 0;
  int chosen_ = 0;
  std::vector<Layout*> waiting_;
  std::function<void()> idle_;
  int idle_interval_ = 0;
  int32_t idle_last_ = -1;
  std::function<void()> watch_;
  std::function<void()> service_;
  std::function<int()> wake_;
  std::function<void()> end_procedure_;
  bool end_done_ = false;
  std::filesystem::path help_file_ = "TALVEX.HLP";
};

// Where the terminal sends Ctrl-Enter as Enter and Ctrl-Esc as Esc: the keys that do their work.
inline constexpr std::string_view kCtrlKeysNote = "This terminal: Ctrl-J for Ctrl-Enter, Ctrl-Q for Ctrl-Esc.";

// Runs the program's start procedure; catches ProgramEnd; runs the end procedure once.
void run_program(Console& con, const std::function<void()>& start);

}  // namespace talvex::console
