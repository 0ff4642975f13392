// The browse-table loop: the two pass-through fields, the list with its incremental search, and
// the keys that page, add, change, delete, choose in a lookup or call the table's extra keys.
#include "engines/browse.h"

#include <algorithm>

#include "engines/browse_page.h"
#include "runtime/console/keys.h"
#include "runtime/console/layout.h"
#include "runtime/files/changes.h"
#include "runtime/text/picture.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::engines {
namespace {

constexpr int kSearchWait = 50;  // hundredths: typing faster than this is collected into one search

// The window's fields, in the order the layout numbers them: a pass-through field at the search
// text, where Esc leaves the table; a pass-through field before the list, where Esc goes back to
// the first and any other completion goes on into the list; the list, a point field on the bar.
enum Field : int { kFirstField = 1, kPreListField = 2, kListField = 3 };

class Browser {
 public:
  Browser(Program& p, const Table& t);
  ~Browser();
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;
  void run();

 private:
  bool list(int key);
  bool collect(int key);
  void type_search(int key);
  void act(int key);
  void add();
  void change();
  void remove();
  void number();
  void show_search();
  void search_cursor();
  std::string search_shown() const;
  bool lookup() const { return saved_.kept() == data::SELECT; }
  int wake(files::Changes& changes);

  Program& p_;
  const Table& t_;
  // The request on entry, put back at the top of every pass and when the table is left.
  data::KeptAction saved_;
  FrameWindow window_;
  console::Layout layout_;
  int32_t bar_ = 1;
  Page page_;
  bool present_ = true;
  std::u32string search_;  // the typed text, by character
  // The shared log: what the server last told of the table's file when its page was shown.
  uint64_t seen_ = 0;
  std::optional<std::function<int()>> outer_wake_;  // put back when the table closes
};

Browser::~Browser() {
  if (outer_wake_) p_.con.set_wake(std::move(*outer_wake_));
}

Browser::Browser(Program& p, const Table& t)
    : p_(p), t_(t), saved_(p), window_(p.con, t.frame), layout_(window_.window(), t.frame.tag),
      page_(p, t, window_.window(), bar_) {
  window_.window().write(t.search.label.row, t.search.label.col, t.search.label.text);
  layout_.pass(t.search.row, t.search.col);                                // kFirstField
  layout_.pass(t.list.row, t.list.col);                                    // kPreListField
  layout_.point(t.list.row, t.list.col, t.list.rows, t.list.width, bar_);  // kListField
  for (const Display& d : t.displays) layout_.display(d.row, d.col, d.source, d.width);
}

// The typed text as the search field shows it: through the search picture of a numeric
// component (a QSO number "12" as "0000012"), as typed when it is no such number yet ("-").
std::string Browser::search_shown() const {
  std::string typed = text::to_utf8(search_);
  if (!t_.search.picture || typed.empty()) return typed;
  std::optional<int64_t> n = text::parse_number(typed, *t_.search.picture);
  return n ? text::format_number(*n, *t_.search.picture) : typed;
}

void Browser::show_search() {
  size_t width = static_cast<size_t>(t_.search.picture ? std::max(t_.search.length, t_.search.picture->width())
                                                       : t_.search.length);
  window_.window().write(t_.search.row, t_.search.col, text::fit(search_shown(), width));
}

// The cursor just after the search text shown, where the next character goes.
void Browser::search_cursor() {
  const console::Window& w = window_.window();
  int shown = static_cast<int>(text::utf8_length(search_shown()));
  p_.con.cursor(w.row() + t_.search.row - 1, w.col() + t_.search.col - 1 + shown);
}

// A write at another position to the table's file shows while the table waits: the rows on the
// screen are read again, the bar on the record it stood on (or the row where it stood, when that
// record is gone), the search text as typed. Only when the table itself waits, not a screen over
// it (a form keeps what the operator sees); a table that waits again learns of what came meanwhile.
int Browser::wake(files::Changes& changes) {
  changes.drain();
  uint64_t now = changes.generation(t_.file->definition().name);
  if (now != seen_ && p_.con.waiting_layout() == &layout_) {
    seen_ = now;
    bool in_list = layout_.next() == kListField;
    if (in_list) layout_.read(kListField);
    page_.refresh();
    if (in_list) layout_.show(kListField);
    layout_.show_displays();
  }
  return changes.fd();
}

void Browser::run() {
  if (files::Changes* changes = p_.FILES.changes()) {
    seen_ = changes->generation(t_.file->definition().name);
    outer_wake_ = p_.con.set_wake([this, changes] { return wake(*changes); });
  }
  if (t_.on_open) t_.on_open(p_);
  page_.take_range();
  if (lookup()) {
    page_.restore_range();
    page_.target = t_.file->record_number();
    if (page_.target == 0) {
      t_.file->set_position_from_buffer(t_.key);
      t_.file->next();
      if (t_.file->error_code() == 0) page_.target = t_.file->record_number();
    }
    page_.find();
  } else {
    page_.first();
  }
  for (;;) {
    saved_.restore();
    page_.restore_range();
    layout_.show_displays();
    set_completion_keys(layout_, t_.keys);
    int n = layout_.edit();
    int key = layout_.last_key();
    auto extra = std::find_if(t_.keys.begin(), t_.keys.end(), [key](const TableKey& k) { return k.key == key; });
    if (extra != t_.keys.end()) {
      if (n == kListField) page_.get_record();
      extra->action(p_);
      page_.same();
      // The key acted on the highlighted record: a search typed after it starts afresh, as it
      // does after every other key, rather than going on from the text typed before it.
      search_.clear();
      show_search();
    } else if (key == keys::kCtrlEsc) {
      return;
    } else if (n == kFirstField) {
      if (key == keys::kEsc || !present_) return;
    } else if (n == kPreListField) {
      if (key == keys::kEsc) {
        layout_.next_field(kFirstField);
        search_.clear();
        show_search();
        p_.con.cursor_off();
      } else {
        layout_.next_field(kListField);
        search_.clear();
        search_cursor();
      }
    } else if (!list(key)) {
      return;  // a lookup choice: ACTION 0, the record in the buffer
    }
  }
}

// The list completed with key; false when the table is left with a lookup choice.
bool Browser::list(int key) {
  // The list completed at once: it shows nothing to point at, either no record or only records
  // whose rows are all blank (an own callsign left blank). The add form is offered once; with
  // still nothing shown the table is left, or the list would complete at once for ever.
  if (page_.count() == 0 || key == keys::kNone) {
    if (t_.update) {
      add();
      page_.first();
    }
    if (!page_.shows_any()) {
      present_ = false;
      layout_.next_field(kFirstField);
    }
    return true;
  }
  if (collect(key)) return true;
  if (key == keys::kEnter || key == keys::kCtrlEnter) {
    bool read = page_.get_record();
    if (read && lookup() && key == keys::kEnter) {
      saved_.answer(data::DONE);
      return false;
    }
    if (read) change();
    else page_.same();  // the record is gone: the page as the file is now
    return true;
  }
  act(key);
  return true;
}

// The incremental search: typed characters and Backspace build the text; quick typing is
// collected before the file is searched. True when the key needs nothing more. Any other key
// empties the text and is acted on after the wait even when typing follows at once (Ins and
// the new record's first characters).
bool Browser::collect(int key) {
  bool typing = keys::is_printable(key) || key == keys::kBackspace;
  if (keys::is_printable(key)) {
    type_search(key);
  } else if (key == keys::kBackspace) {
    if (!search_.empty()) search_.pop_back();
  } else {
    search_.clear();
  }
  show_search();
  search_cursor();
  int waiting = p_.con.key_within(kSearchWait);
  if (!typing) return false;
  if (keys::is_printable(waiting) || waiting == keys::kBackspace) return true;
  if (!search_.empty()) page_.search(text::to_utf8(search_));
  return true;
}

// A character of one cell joins the search text while it has room; a combining mark composes
// with the character before it; any other character is refused with the beep.
void Browser::type_search(int key) {
  keys::Typed t = keys::typed(key, search_.empty() ? 0 : search_.back());
  if (t.kind == keys::Typed::ReplaceBefore) search_.back() = t.ch;
  else if (t.kind == keys::Typed::None) p_.con.tone();
  else if (static_cast<int>(search_.size()) < t_.search.length) search_ += t.ch;
}

void Browser::act(int key) {
  switch (key) {
    case keys::kIns: add(); break;
    case keys::kDel: remove(); break;
    case keys::kDown: page_.step(true); break;
    case keys::kUp: page_.step(false); break;
    case keys::kPgDn: if (page_.set_next()) page_.next_page(); break;
    case keys::kPgUp: if (page_.set_previous()) page_.previous_page(); break;
    case keys::kCtrlPgDn: page_.last(); bar_ = page_.count(); break;
    case keys::kCtrlPgUp: page_.first(); break;
    default: break;
  }
}

// A new record's number: the highest through the numbering key + 1, 1 in an empty file.
void Browser::number() {
  if (!t_.numbering) return;
  t_.file->clear(files::HIGH_VALUES);
  t_.file->set_position(t_.numbering->key);
  t_.file->previous();
  int64_t n = t_.file->error_code() == 0 ? t_.numbering->field.get() + 1 : 1;
  t_.file->clear();
  t_.numbering->field.set(n);
}

void Browser::add() {
  if (!t_.update) return;
  t_.file->clear();
  page_.restore_range();
  p_.ACTION = data::ADD;
  number();
  t_.file->read(0);
  t_.update(p_);
  if (p_.ACTION != data::DONE) return;
  page_.target = t_.file->record_number();
  if (page_.count() > 0) page_.find();  // an empty page is built again by the caller
}

void Browser::change() {
  if (!t_.update) return;
  p_.ACTION = data::CHANGE;
  t_.update(p_);
  if (p_.ACTION != data::DONE) return;
  page_.target = t_.file->record_number();
  page_.find();
}

void Browser::remove() {
  if (!t_.update || !page_.get_record()) return;
  p_.ACTION = data::DELETE;
  t_.update(p_);
  if (p_.ACTION != data::DONE) return;
  int32_t keep = bar_;
  page_.same();
  bar_ = keep;
}

}  // namespace

void run_table(Program& p, const Table& t) {
  Browser b(p, t);
  b.run();
}

}  // namespace talvex::engines
