// Equipment: the table TBLEQU and the form UPDEQU with its output diagram, which shows whether the
// output power is the radio's or the amplifier's by a line from that row down to the watts.
#include "engines/browse.h"
#include "reference/forms.h"
#include "reference/procedures.h"
#include "reference/screens.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex {
namespace {

constexpr console::NumberPicture kId{.digits = 2, .zeros = true};
constexpr console::NumberPicture kWatts{.digits = 4};
constexpr int kMaxId = 99;  // what two digits show

std::string first15(const std::string& s) { return std::string(text::slice(s, 0, 15)); }

engines::Table equipment_table(data::Program& p) {
  engines::Table t;
  t.frame = engines::table_frame("TBLEQU",
                                 {.row = 3, .col = 1, .rows = 21, .cols = 80, .attr = console::kTableAttr}, 0,
                                   "EQUIPMENT TABLE (Sorted by Id)",
                                   {{5, "Id", 2},
                                    {8, "Radio", 15},
                                    {24, "Microphone", 15},
                                    {40, "Amplifier", 15},
                                    {56, "Watt", 4},
                                    {61, "Antenna", 15}}, reference::key_help(17, 20, 27));
  t.frame.texts.push_back({6, 56, "Outp"});
  t.file = &p.EQU;
  t.key = p.EQU.ID_KY;
  t.components = {&p.EQU.ID};
  t.search = {.label = {6, 5, "Search by Id:"}, .row = 6, .col = 19, .length = 2, .picture = kId};
  t.list = {.row = 9, .col = 5, .rows = 6, .width = 71};
  t.row = [&p] {
    return engines::RowText(5, 71)
        .put(5, engines::format_number(p.EQU.ID, kId))
        .put(8, first15(p.EQU.RADIO))
        .put(24, first15(p.EQU.MICROPHONE))
        .put(40, first15(p.EQU.AMPLIFIER))
        .put(56, engines::format_number(p.EQU.OUTPUT_WATTS, kWatts))
        .put(61, first15(p.EQU.ANTENNA))
        .str();
  };
  t.update = UPDEQU;
  t.numbering = engines::Table::Numbering{p.EQU.ID_KY, p.EQU.ID};
  return t;
}

// The output diagram beside the fields: a line from the set's last stage (the radio on row 10,
// or the amplifier on row 13) down to the output watts on row 15, whose label names that stage.
// The fixed end of the line (rows 14 and 15) is in the form's texts; these are the pieces that
// change, each a display of the text without an amplifier and the text with one.
std::vector<engines::Display> output_diagram(data::Program& p) {
  struct DiagramPiece {
    int row, col;
    const char* without_amplifier;
    const char* with_amplifier;
  };
  static constexpr DiagramPiece kPieces[] = {
      {10, 44, ">─┐", "   "},                           // the line leaving the radio
      {11, 46, "│", " "},                               // down past the microphone...
      {12, 46, "│", " "},                               // ...and the blank row
      {13, 44, "  │", ">─┐"},                           // past the amplifier, or leaving it
      {15, 5, "Radio Output....", "Amplifier Output"},  // the label of the watts
  };
  std::vector<engines::Display> displays;
  for (const DiagramPiece& piece : kPieces) {
    // By characters: the line characters take three bytes each, and a width in bytes would
    // blank the cells beyond the piece, the right edge of the inner box among them.
    int width = static_cast<int>(text::utf8_length(piece.without_amplifier));
    displays.push_back({.row = piece.row, .col = piece.col, .width = width, .source = [&p, piece] {
                          return std::string(text::trim(p.EQU.AMPLIFIER).empty() ? piece.without_amplifier
                                                                                 : piece.with_amplifier);
                        }});
  }
  return displays;
}

// A new set is proposed the highest number + 1; past what two digits show, the lowest free one
// (0 when every number is taken, which the range check then refuses).
void propose_free_number(engines::FormRun& run) {
  data::Program& p = run.p;
  if (p.ACTION != 1 || p.EQU.ID <= kMaxId) return;
  for (int id = 1; id <= kMaxId; ++id) {
    p.EQU.ID = static_cast<uint8_t>(id);
    if (!p.EQU.duplicate(p.EQU.ID_KY)) return;
  }
  p.EQU.ID = 0;
}

}  // namespace

void TBLEQU(data::Program& p) { engines::run_table(p, equipment_table(p)); }

void UPDEQU(data::Program& p) {
  engines::Form f = engines::form(
      "UPDEQU", "UPDATE EQUIPMENT", p.EQU, "EQUIPMNT",
      {.window = {.row = 2, .col = 16, .rows = 24, .cols = 51, .attr = console::kFormAttr},
       .message_col = 11,
       .footer = {.row = 21, .col = 7, .text = engines::kFormFooter},
       .end_col = 5});
  // The colon of the calculated label, the watts and the fixed end of the diagram.
  for (engines::Text t :
       std::initializer_list<engines::Text>{{15, 21, ":"},
                                            {15, 28, "Watts"},
                                            {15, 34, "<───────────┘"},
                                            {14, 46, "│"}})
    f.frame.texts.push_back(t);
  auto label = [](std::string_view text) { return engines::dotted(text, 5, 21); };
  f.fields = {
      engines::number_field(8, 23, p.EQU.ID, kId)
          .label(8, 5, label("Id"))
          .help("EQUID")
          .range(1, kMaxId)
          .unique(p.EQU, p.EQU.ID_KY),
      engines::string_field(10, 23, p.EQU.RADIO, 20).label(10, 5, label("Radio")).help("EQURADIO"),
      engines::string_field(11, 23, p.EQU.MICROPHONE, 20)
          .label(11, 5, label("Microphone"))
          .help("EQUMICRO"),
      engines::string_field(13, 23, p.EQU.AMPLIFIER, 20)
          .label(13, 5, label("Amplifier"))
          .help("EQUAMPLI"),
      engines::number_field(15, 23, p.EQU.OUTPUT_WATTS, kWatts).help("EQUOUTPU"),
      engines::string_field(17, 23, p.EQU.ANTENNA, 20)
          .label(17, 5, label("Antenna"))
          .help("EQUANTEN"),
  };
  f.displays = output_diagram(p);
  f.on_open = propose_free_number;
  engines::run_form(p, f);
}

}  // namespace talvex
