// Composed form, cell widths and letter case beyond code page 437.
#include <gtest/gtest.h>

#include "runtime/text/printer_text.h"
#include "runtime/text/strings.h"
#include "runtime/text/unicode.h"

namespace talvex::text {
namespace {

// Checks text handling by character rather than by byte: composing accents, measuring screen
// cells, pairing letter case, cutting fixed strings, and reducing text to printer bytes. Invalid
// UTF-8 becomes a question mark when composed, but passes through unchanged to the printer.
TEST(Unicode, NfcComposesAndKeepsTheRest) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"Jose\xCC\x81", "Jos\xC3\xA9"},          // e + combining acute is é
      {"A\xCC\x8A" "se", "\xC3\x85se"},         // A + ring above is Å
      {"Bj\xC3\xB8rn", "Bj\xC3\xB8rn"},         // already composed
      {"PLAIN ASCII", "PLAIN ASCII"},
      {"a\xFF" "b", "a?b"},                     // an invalid byte becomes '?'
      {"\xED\xA0\x80", "?"},                    // a lone surrogate too
  };
  for (auto c : cases) EXPECT_EQ(nfc(c.in), c.out) << c.in;
}

TEST(Unicode, CellWidths) {
  struct Case { char32_t u; int cells; } cases[] = {
      {U'A', 1}, {U'ø', 1}, {U'Ł', 1}, {U'Ω', 1}, {U'Ж', 1}, {U'€', 1}, {U'─', 1},
      {U'漢', 2}, {0xFF21, 2},  // a fullwidth A
      {0x0301, 0}, {0x0007, 0}, {0x0085, 0}, {0x0378, 0},  // combining, controls, unassigned
  };
  for (auto c : cases) {
    EXPECT_EQ(cell_width(c.u), c.cells) << std::hex << uint32_t(c.u);
    // Wide and zero-width characters both fail this test, as either would shift the columns after
    // them.
    EXPECT_EQ(is_one_cell(c.u), c.cells == 1);
  }
}

// Each mapping gives exactly one character, so ß pairs with ẞ rather than SS. Final ς folds to σ,
// which lets it match Σ; İ has no single-character partner and stays as it is.
TEST(Unicode, SimpleCaseFoldingPairsCapitalAndSmall) {
  struct Case { char32_t u, folded, capital; } cases[] = {
      {U'Ø', U'ø', U'Ø'}, {U'ø', U'ø', U'Ø'}, {U'Ł', U'ł', U'Ł'}, {U'Š', U'š', U'Š'},
      {U'Σ', U'σ', U'Σ'}, {U'ς', U'σ', U'Σ'}, {U'Ж', U'ж', U'Ж'}, {U'A', U'a', U'A'},
      {U'ẞ', U'ß', U'ẞ'}, {U'ß', U'ß', U'ẞ'}, {U'€', U'€', U'€'}, {U'İ', U'İ', U'İ'},
  };
  for (auto c : cases) {
    EXPECT_EQ(fold_case(c.u), c.folded) << std::hex << uint32_t(c.u);
    EXPECT_EQ(to_upper(c.u), c.capital) << std::hex << uint32_t(c.u);
  }
}

TEST(Unicode, LengthCountsCharacters) {
  EXPECT_EQ(utf8_length(""), 0u);
  EXPECT_EQ(utf8_length("Bj\xC3\xB8rn"), 5u);
  EXPECT_EQ(utf8_length("\xE2\x82\xAC" "5"), 2u);
}

// Positions in slice count from 0 in characters: Щ is at 7, after six letters and a blank, though
// each Cyrillic letter takes two bytes. A start past the end gives an empty string.
TEST(Unicode, FixedStringsCountCharacters) {
  EXPECT_EQ(fit("Bjørn", 7), "Bjørn  ");
  EXPECT_EQ(fit("ØØØØ", 2), "ØØ");
  EXPECT_EQ(centre("Łódź", 8), "  Łódź  ");
  EXPECT_EQ(slice("Москва Щукино", 7, 3), "Щук");
  EXPECT_EQ(slice("Москва", 4), "ва");
  EXPECT_EQ(slice("ab", 5, 2), "");
}

// One byte per character keeps printed columns aligned, so longer spellings are cut to their first
// letter: Щ gives S. Letters in code page 437 keep their byte, as ó does in Łódź, while Ł and ź
// fall back to L and z.
TEST(PrinterText, OneCodePage437ByteForEachCharacter) {
  struct Case { const char* what; const char* text; const char* bytes; } cases[] = {
      {"ASCII and the printer's controls as they are", "\r\x0f" "Ab 1\n", "\r\x0f" "Ab 1\n"},
      {"code page 437 letters and boxes as their bytes", "Åse é ─┐", "\x8F" "se \x82 \xC4\xBF"},
      {"Norwegian, Polish, Czech", "Bjørn Łódź Dvořák", "Bjorn L\xA2" "dz Dvor\xA0" "k"},
      {"Greek in Latin letters, those code page 437 has too", "Αθήνα Σπάρτη", "Atina Sparti"},
      {"Russian by the first letter of its spelling (Ю is Yu, я ya)", "Жук Щи Юля", "Zuk Si Yly"},
      {"signs and what has no spelling", "€ 漢 ☺", "E ? ?"},
      {"a byte that is no UTF-8 is already a printer's byte", "\xC4\xC4", "\xC4\xC4"},
  };
  for (const Case& c : cases) EXPECT_EQ(printer_bytes(c.text), c.bytes) << c.what;
}

}  // namespace
}  // namespace talvex::text
