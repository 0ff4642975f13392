// The update-form loop: the message line, the accept pass, the completion code of the first,
// data, last and delete-confirmation fields, and the write with its failures.
#include "engines/form.h"

#include <algorithm>
#include <stdexcept>

#include "engines/failure.h"
#include "runtime/console/keys.h"
#include "runtime/files/error.h"
#include "runtime/text/strings.h"

namespace talvex::engines {
namespace {

// The delete-confirmation field: one blank cell that takes no character, so that it waits for a
// key like a data field and shows nothing.
class NothingBinding final : public console::Binding {
 public:
  int length() const override { return 1; }
  std::string format() const override { return " "; }
  bool store(std::string_view) const override { return true; }
  bool accepts(int, char32_t) const override { return false; }
};

const char* request_message(int action) {
  switch (action) {
    case data::ADD: return "RECORD WILL BE ADDED!";
    case data::CHANGE: return "RECORD WILL BE CHANGED!";
    case data::DELETE: return "PRESS ENTER TO DELETE!";
    default: return nullptr;
  }
}

// The program is completing fields itself in an accept pass: nothing is refreshed meanwhile.
bool passing(const console::Layout& layout) {
  return layout.field() > 1 && layout.last_key() == 0 && layout.next() > layout.field();
}

// The delete-confirmation field: Enter, or Ctrl-Enter (which arrives as the key 0 of its accept
// pass), goes on to the last field and so deletes; Esc abandons; any other key beeps.
enum class Confirm { Delete, Abandon, Again };
Confirm confirm(int key) {
  if (key == keys::kEnter || key == keys::kNone) return Confirm::Delete;
  if (key == keys::kEsc) return Confirm::Abandon;
  return Confirm::Again;
}

}  // namespace

void FormRun::build(console::Window& window) {
  layout_.pass(form_.end_row, form_.end_col);  // 1, the first field
  for (const FormField& f : form_.fields) {
    if (f.label_) window.write(f.label_->row, f.label_->col, f.label_->text);
    console::Field& made = f.make_(layout_);
    made.help(f.help_);
    if (f.stated_ != 0 && f.stated_ != made.number())
      throw std::logic_error(form_.frame.tag + ": the field listed as " + std::to_string(f.stated_) +
                             " stands at " + std::to_string(made.number()));
  }
  layout_.pass(form_.end_row, form_.end_col);  // n - 1, the last field
  layout_.entry(form_.end_row, form_.end_col, std::make_unique<NothingBinding>());
  if (form_.message_row > 0) layout_.display(form_.message_row, form_.message_col, p.MEM.MESSAGE, 30);
  for (const Display& d : form_.displays) layout_.display(d.row, d.col, d.source, d.width);
}

void FormRun::complete_data(int n) {
  // Moving back keeps the value unchecked: the field is checked again when it is next passed
  // forward or by an accept pass, so Esc always leads out of the form.
  if (layout_.next() < n) return;
  const FormField& f = form_.fields[static_cast<size_t>(n - 2)];
  for (const Check& c : f.checks_)
    if (!c(*this)) return;
  if (f.then_) f.then_(*this);
}

bool FormRun::complete_last() {
  if (key() == keys::kNone) next(last_field());  // ends an accept pass here
  if (form_.before_write && !form_.before_write(*this)) {
    next(2);
    return false;
  }
  bool written = form_.on_write ? form_.on_write(*this) : write_by_action();
  if (!written) {
    bool duplicate = p.FILES.error_code() == files::DUPLICATE_KEY;
    if (!duplicate) {
      bool request = p.ACTION >= data::ADD && p.ACTION <= data::DELETE;
      std::string failure = request ? form_.write_failure[p.ACTION - data::ADD] : "";
      p.con.stop_dialog(failure_text(p.FILES.error_text(), failure));
    }
    // A record that was not added or changed stays in the form as typed, to be written again
    // once the cause is gone (a full disk given room) or left with Esc.
    if (duplicate || p.ACTION == data::ADD || p.ACTION == data::CHANGE) {
      message(p.FILES.error_text());
      next(2);
      return false;
    }
  }
  p.ACTION = data::DONE;
  return true;
}

void run_form(Program& p, const Form& form) {
  FrameWindow w(p.con, form.frame);
  console::Layout layout(w.window(), form.frame.tag);
  if (form.field_colours) layout.field_colours(form.field_colours->first, form.field_colours->second);
  FormRun run(p, form, layout);
  layout.on_refused([&](std::string_view expected) {
    run.message(text::centre(expected, 30));
    layout.show_displays();
  });
  run.build(w.window());
  // The form's watch while it runs; the watch of a form beneath is put back after.
  struct Watch {
    console::Console& con;
    bool set = false;
    std::function<void()> kept{};
    ~Watch() {
      if (set) con.set_watch(std::move(kept));
    }
  } watch{p.con};
  if (form.follow) {
    watch.set = true;
    watch.kept = p.con.set_watch([&] {
      if (p.con.waiting_layout() == &layout && !passing(layout)) form.follow(run);
    });
  }
  if (form.on_open) form.on_open(run);
  layout.show_all();

  for (;;) {
    p.MEM.MESSAGE = text::centre(p.MEM.MESSAGE, 30);
    if (!passing(layout)) {
      if (form.refresh) form.refresh(run);
      layout.show_displays();
    }
    set_completion_keys(layout, form.keys);
    int n = layout.edit();
    int key = layout.last_key();
    if (key == keys::kCtrlEsc) return;
    if (const char* m = request_message(p.ACTION)) run.message(m);
    auto extra = std::find_if(form.keys.begin(), form.keys.end(), [key](const FormKey& k) { return k.key == key; });
    if (extra != form.keys.end()) {
      data::KeptAction kept(p);
      extra->action(run);
    } else if (key == keys::kCtrlEnter) {
      layout.read_all();
      layout.next_field(n);
      layout.whole_pass();
    } else if (n == 1) {
      if (key == keys::kEsc) return;
      if (p.ACTION == data::DELETE) layout.next_field(run.confirm_field());
    } else if (n == run.confirm_field()) {
      switch (confirm(key)) {
        case Confirm::Delete: layout.next_field(run.last_field()); break;
        case Confirm::Abandon: return;
        case Confirm::Again: run.refuse(); break;
      }
    } else if (n == run.last_field()) {
      if (run.complete_last()) return;
    } else {
      run.complete_data(n);
    }
  }
}

}  // namespace talvex::engines
