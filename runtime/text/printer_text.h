// Text for printers and files: code-page-437 bytes, one byte for each character, so that every
// column of a printout stays where its picture put it.
//
// A character of code page 437 prints as its byte, and so does a control (the printer's SI, SO,
// CR, LF, FF). Any other character prints as the first letter of its ASCII spelling
// (transliteration.h, the one table of spellings): ø as o, Ł as L, Ж (Zh) as Z, Щ (Shch) as S,
// Ψ (Ps) as P, € (EUR) as E; a character without a spelling, and a combining mark standing
// alone, as '?'. Greek letters go by their spelling even where code page 437 has them (α, Σ,
// Ω), so that a Greek name prints in one alphabet. The glyphs code page 437 shows for its control bytes (☺, ↑) print as '?' too,
// so that text never sends a control the picture did not put there. UTF-8 never reaches the
// printer.
#pragma once
#include <string>
#include <string_view>

namespace talvex::text {

// The code-page-437 byte a printer gets for u.
char printer_byte(char32_t u);

// UTF-8 text as the bytes a printer or a file gets, one for each character; a byte that is no
// part of a UTF-8 sequence is taken as a code-page-437 byte already and kept.
std::string printer_bytes(std::string_view utf8);

}  // namespace talvex::text
