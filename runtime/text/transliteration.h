// Letters written in ASCII where only ASCII can go (ADIF's text fields, a device without the
// character): æ as ae, ø as o, ß as ss, Ł as L, Greek and Cyrillic by their usual Latin
// spellings, accented letters as their base letter. The table and its rules are in
// transliteration.cpp.
#pragma once
#include <string>
#include <string_view>

#include "runtime/text/unicode.h"  // is_ascii, which callers of to_ascii test first

namespace talvex::text {

// The ASCII spelling of u. next is the character after it (0 at the end): a capital written as
// two or more letters is capitalised only when next is a small letter ("Жанна" as "Zhanna",
// "ЖУК" as "ZHUK"). A character without a spelling gives "?".
std::string ascii_spelling(char32_t u, char32_t next = 0);

// The one ASCII byte that stands for u where each character must stay one byte (a printer
// without the character, a terminal whose locale is not UTF-8): the first letter of its
// spelling, '?' for one without ("Ж" as 'Z', "€" as 'E').
char ascii_letter(char32_t u);

// utf8 in ASCII, character by character as above; invalid sequences become '?'.
std::string to_ascii(std::string_view utf8);

}  // namespace talvex::text
