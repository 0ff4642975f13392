// RPTQSL: the full QSL card of the contact in the logbook buffer. Eighteen lines in condensed
// print: the own callsign in double width, the station's letterhead, the contact in a ruled box,
// the equipment and the contact's QSL text. Page length 0, a header and a footer of one CR each.
#include <string>

#include "data/lookups.h"
#include "engines/report.h"
#include "printing/cards.h"
#include "printing/contact.h"
#include "printing/printout.h"
#include "printing/procedures.h"
#include "runtime/text/strings.h"
#include "services/messages.h"

namespace talvex {

namespace {

using engines::put;
using engines::put_date;
using engines::put_number;
using engines::put_text;
using engines::put_time;
using engines::Section;
using text::centre;
using text::clip;

// The card's computed fields, assigned before the body prints.
struct CardFields {
  // Filled by compute and read by card_body. The object is local to the contact lambda, so it is
  // still alive while run.detail prints the body.
  std::string banner, operator_line, street, town, country, conds, qsl, output;
};

// Expects the contact's equipment to be in the EQU buffer already, and replaces the contents of
// the COU buffer. Each width given to centre equals the width of the field that prints the text in
// card_body, so change both together.
void compute(data::Program& p, CardFields& c) {
  const data::SettingsRecord& s = p.SYS;
  // The callsign is clipped so that no padding comes between it and the closing arrows. A
  // 13-character callsign with its ten arrows fills the 23 columns exactly; a 6-character one
  // makes 16 and is centred.
  c.banner = centre(">>>>>" + std::string(clip(p.LOG.MYCALL)) + "<<<<<", 23);
  c.operator_line = centre("Operator: " + s.OPERATOR, 35);
  c.street = centre(s.ADDRESS, 25);
  c.town = centre(std::string(clip(s.POSTAL_CODE)) + " " + std::string(clip(s.POSTAL_NAME)) + " " +
                      std::string(clip(s.PROVINCE)),
                  62);
  // The lookup goes by the name placed in the buffer, so this assignment must come first. It finds
  // the station's own country, not the contact's, and the WAZ and ITU zones on the card are
  // therefore those of the sender. With no match the buffer is cleared and the zones have nothing
  // to show.
  p.COU.COUNTRY = s.COUNTRY;
  data::read_or_clear(p.COU, p.COU.COUNTRY_KY);
  // Taken from the settings rather than from the COU buffer, so the name still prints when the
  // lookup found no country.
  c.country = centre(clip(s.COUNTRY), 25);
  c.conds = centre(p.LOG.CONDS, 10);
  // RX_QSL is a date, with 0 meaning no card received yet: then the card asks for one ("Pse"),
  // otherwise it thanks for it ("Tnx").
  c.qsl = p.LOG.RX_QSL != 0 ? "Tnx" : "Pse";
  // Tells which device the watts printed below it belong to. A contact without equipment has a
  // blank amplifier too, and so gets "Radio output" with 0 watts.
  c.output = clip(p.EQU.AMPLIFIER).empty() ? "Radio output" : "Amplifier output";
}

// Each run of one letter in the picture is filled by the put with that letter, and the run's
// length must match the put's width. Case matters: D is the town, d the mode. SI and DC2 switch
// condensed print on and off, SO and DC4 double width. The callsign line leaves condensed print
// before its double width, so the box has to start with SI again.
Section card_body(data::Program& p, const CardFields& c) {
  const data::LogRecord& l = p.LOG;
  const data::SettingsRecord& s = p.SYS;
  const data::EquipmentRecord& e = p.EQU;
  return Section(
      {
          "   {SO} AAAAAAAAAAAAAAAAAAAAAAA {DC4}",
          "{SI}                             BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
          "                                  TTTTTTTTTTTTTTTTTTTTTTTTT",
          "                DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD",
          "  WAZ-Zone: EEEEEEEEEE            FFFFFFFFFFFFFFFFFFFFFFFFF        ITU-Zone: GGGGGGGGGG",
          "  HHHHHHHHHHHHHHHHHHHHHHHHH                                        IIIIIIIIIIIIIIIIIIIIIIIII",
          "  JJJJJJJJJJJJJJJJJJJJJJJJJ                                        KKKKKKKKKKKKKKKKKKKKKKKKK",
          "  Confirming QSO with radio station:{DC2}{SO} LLLLLLLLLLLLL {DC4}",
          "{SI}┌─────────────┬────────┬───────────┬──────┬─────┬─────┬─────┬─────┬──────────┬─────────┬─────┐",
          "│ YYYY/MM/DD  │  UTC   │ Frequency │ Mode │ RST │ QSB │ QRM │ QRN │   Conds  │ QSO no. │ QSL │",
          "├─────────────┼────────┼───────────┼──────┼─────┼─────┼─────┼─────┼──────────┼─────────┼─────┤",
          "│ aaaaaaaaaa  │ bbbbbz │   vvvvvv  │ ddd  │ eee │ fff │ ggg │ hhh │iiiiiiiiii│ jjjjjjj │ kkk │",
          "├─────────────┴────────┴───────────┼──────┴─────┴─────┴─────┴─────┴────┬─────┴─────────┴─────┤",
          "│ Radio    : mmmmmmmmmmmmmmmmmmmm  │ Microphone: nnnnnnnnnnnnnnnnnnnn  │  oooooooooooooooooo │",
          "│ Amplifier: pppppppppppppppppppp  │ Antenna   : qqqqqqqqqqqqqqqqqqqq  │      rrrr Watts     │",
          "├──────────────────────────────────┴───────────────────────────────────┴─────────────────────┤",
          "│ ssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss │",
          "└────────────────────────────────────────────────────────────────────────────────────────────┘ {DC2} ",
      },
      {
          put_text('A', 23, c.banner),
          put_text('B', 35, c.operator_line),
          put_text('T', 25, c.street),
          put_text('D', 62, c.town),
          put_text('E', 10, p.COU.WAZ_ZONE),
          put_text('F', 25, c.country),
          put_text('G', 10, p.COU.ITU_ZONE),
          put_text('H', 25, s.QSL_INFO1),
          put_text('I', 25, s.QSL_INFO2),
          put_text('J', 25, s.QSL_INFO3),
          put_text('K', 25, s.QSL_INFO4),
          put_text('L', 13, l.CALLSIGN),
          put_date('a', l.DATE, text::DatePicture::YYYY_MM_DD),
          put_time('b', l.START_TIME, text::TimePicture::H_MM),
          put_number('v', p.LOG.FREQUENCY, engines::kFrequency),
          put_text('d', 3, l.MODE),
          put_text('e', 3, l.TX_RST),
          put_text('f', 3, l.QSB),
          put_text('g', 3, l.QRM),
          put_text('h', 3, l.QRN),
          put_text('i', 10, c.conds),
          put_number('j', p.LOG.QSO_ID, engines::kQsoNumber),
          put_text('k', 3, c.qsl),
          put_text('m', 20, e.RADIO),
          put_text('n', 20, e.MICROPHONE),
          put_text('p', 20, e.AMPLIFIER),
          put_text('q', 20, e.ANTENNA),
          put_text('o', 18, c.output),
          put_number('r', p.EQU.OUTPUT_WATTS, {.digits = 4}),
          put_text('s', 90, l.QSL_TEXT),
      });
}

}  // namespace

// The refusal for Ack-QSL "No" belongs to the printout only; code that runs the contact part by
// itself has to make that check first. The printout points into p.SYS, so p must outlive it.
ContactPrintout qsl_card_printout(data::Program& p) {
  auto contact = [](data::Program& q, engines::ReportRun& run) {
    CardFields fields;
    // Must come before compute, which chooses the output caption from the amplifier; the other way
    // round it would judge by the equipment left from an earlier read.
    read_contact_equipment(q);
    compute(q, fields);
    run.detail(card_body(q, fields));
    run.detail(Section({}));
  };
  engines::Printout card{
      .setting = &p.SYS.RPT_QSL,
      .precondition =
          [](data::Program& q) {
            return card_wanted(q, "ERROR: You can not print a QSL when Ack-QSL is set to \"No\"!");
          },
      .report = {.header = Section({}), .footer = Section({})},
      .print =
          [contact](data::Program& q, engines::ReportRun& run) {
            // Sounded here and not in contact, so a run of many cards does not repeat it for each
            // card.
            MORSE(q, "K");
            contact(q, run);
          },
      .paper = printer::Paper::qsl_card,
  };
  return {card, contact};
}

// The result of run_printout is dropped, so the caller does not learn whether the card was
// printed.
void RPTQSL(data::Program& p) { run_printout(p, qsl_card_printout(p).printout); }

}  // namespace talvex
