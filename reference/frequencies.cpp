// Frequencies: the tables by frequency (TBLFRQ1) and by channel (TBLFRQ2), and the form UPDFRQ.
// Each frequency is stored once; a channel may have several entries, its "A" variant after it.
// With a rig, F6 in either table tunes it to the highlighted frequency.
#include "engines/browse.h"
#include "reference/forms.h"
#include "reference/procedures.h"
#include "reference/screens.h"
#include "runtime/console/keys.h"
#include "runtime/rig/rig.h"

namespace talvex {
namespace {

// One frequency buffer, p.FRQ, serves two browse tables and an update form. The chosen Order sets
// key, search and title; list, row layout and update procedure are common to both. When a rig is
// present as the table is built, F6 is added and sends the buffer's frequency to it. UPDFRQ edits
// the same buffer and checks the frequency against its key.
constexpr console::NumberPicture kFrequency{.digits = 2, .decimals = 3};
constexpr console::NumberPicture kChannel{.digits = 3, .sign = true};

enum class Order { ByFrequency, ByChannel };

engines::Frame frequency_frame(Order order) {
  bool by_frequency = order == Order::ByFrequency;
  return engines::table_frame(
      by_frequency ? "TBLFRQ1" : "TBLFRQ2", 
      {.row = 4, .col = 16, .rows = 20, .cols = 51, .attr = console::kTableAttr}, 22,
      by_frequency ? "FREQUENCY TABLE (Sorted by Frequency)" : "FREQUENCY TABLE (Sorted by Channel)",
      {{7, "Freq.", 6}, {14, "Ch.", 5}, {20, "Remarks", 25}}, reference::key_help(16, 6, 13));
}

engines::Table frequency_table(data::Program& p, Order order) {
  bool by_frequency = order == Order::ByFrequency;
  engines::Table t;
  t.frame = frequency_frame(order);
  t.file = &p.FRQ;
  if (by_frequency) {
    t.key = p.FRQ.FREQUENCY_KY;
    t.components = {&p.FRQ.FREQUENCY};
    t.search = {.label = {6, 7, "Search by Frequency:"}, .row = 6, .col = 28, .length = 6, .picture = kFrequency};
  } else {
    t.key = p.FRQ.CHANNEL_KY;
    // The components follow the key's order, channel first and then A, while the search field
    // takes the channel alone: three digits and a sign, hence length 4.
    t.components = {&p.FRQ.CHANNEL, &p.FRQ.A};
    t.search = {.label = {6, 7, "Search by Channel:"}, .row = 6, .col = 26, .length = 4, .picture = kChannel};
  }
  t.list = {.row = 9, .col = 7, .rows = 5, .width = 38};
  t.row = [&p] {
    // The channel picture fills columns 14 to 17 and A goes straight into 18, so both share the
    // five cells under the "Ch." heading.
    return engines::RowText(7, 38)
        .put(7, engines::format_number(p.FRQ.FREQUENCY, kFrequency))
        .put(14, engines::format_number(p.FRQ.CHANNEL, kChannel))
        .put(18, p.FRQ.A)
        .put(20, p.FRQ.REMARK)
        .str();
  };
  t.update = UPDFRQ;
  // The help line and the key are added together under this test, so the handler, which uses p.rig
  // without a test of its own, exists just for tables built with a rig.
  if (p.rig) {
    t.frame.texts.push_back({18, 17, "F6 = Tune the rig."});
    // The value is widened before the multiplication, so the product is formed in 64 bits: a
    // stored 27205 reaches the rig as 27205000.
    t.keys = {{keys::F(6), [](data::Program& p) { p.rig->tune(int64_t{p.FRQ.FREQUENCY} * 1000); }}};
  }
  return t;
}

}  // namespace

// Built by the same function as the table's own window, so tag and position agree; the F6 line is
// absent here because frequency_table adds it later.
engines::Frame TBLFRQ1_FRAME() { return frequency_frame(Order::ByFrequency); }
void TBLFRQ1(data::Program& p) { engines::run_table(p, frequency_table(p, Order::ByFrequency)); }
void TBLFRQ2(data::Program& p) { engines::run_table(p, frequency_table(p, Order::ByChannel)); }

void UPDFRQ(data::Program& p) {
  engines::Form f = engines::form(
      "UPDFRQ", "UPDATE FREQUENCY", p.FRQ, "FREQUENC",
      {.window = {.row = 4, .col = 18, .rows = 19, .cols = 47, .attr = console::kFormAttr},
       .message_col = 9,
       .footer = {.row = 16, .col = 5, .text = engines::kFormFooter},
       .end_col = 6});
  auto label = [](std::string_view text) { return engines::dotted(text, 6, 15); };
  // The channel takes columns 17 to 20, so the unlabelled A field at 21 reads as its suffix. The
  // channel itself has no uniqueness check.
  f.fields = {
      engines::frequency_field(8, 17, p.FRQ.FREQUENCY, kFrequency)
          .label(8, 6, label("Frequency"))
          .help("FRQFREQU")
          .unique(p.FRQ, p.FRQ.FREQUENCY_KY),
      engines::string_field(10, 17, p.FRQ.REMARK, 25)
          .label(10, 6, label("Remarks"))
          .help("FRQREMAR"),
      engines::number_field(12, 17, p.FRQ.CHANNEL, kChannel)
          .label(12, 6, label("Channel"))
          .help("FRQCHANN"),
      engines::string_field(12, 21, p.FRQ.A, 1).help("FRQA").one_of({"", "A"}),
  };
  engines::run_form(p, f);
}

}  // namespace talvex
