// ASCII spellings. A character is looked up in the table below first; what the table lacks is
// decomposed by Unicode's compatibility decomposition with its marks stripped (é to e, Ş to S,
// ﬁ to fi, a no-break space to a blank) and each part spelled again. What is left has no
// spelling and gives "?".
//
// The table holds the letters that decomposition cannot reduce to ASCII: the Nordic, German,
// Polish, Croatian, Icelandic, Maltese and Turkish letters of their own (æ ae, ø o, ß ss, ł l,
// đ d, þ th, ħ h, ı i), Greek by ELOT 743 (β v, η i, θ th, χ ch, ψ ps), Cyrillic by the usual
// passport spelling (ж zh, х kh, ц ts, щ shch, й y, ъ and ь dropped) with the Ukrainian and
// Serbian letters, the typographic quotes and dashes, and the arrows and the check mark the
// screens show (↑ as ^, √ as v). Й is listed although it decomposes (to И and a breve, which
// would give "i"), so that it keeps its own spelling.
#include "runtime/text/transliteration.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <utility>

#include "runtime/text/unicode.h"

namespace talvex::text {
namespace {

using Spelling = std::pair<char32_t, std::string_view>;

// Sorted by code point, for binary search.
constexpr Spelling kTable[] = {
    {0x00AB, "\""}, {0x00BB, "\""}, {0x00C6, "AE"}, {0x00D0, "D"},  {0x00D7, "x"},  {0x00D8, "O"},
    {0x00DE, "TH"}, {0x00DF, "ss"}, {0x00E6, "ae"}, {0x00F0, "d"},  {0x00F7, "/"},  {0x00F8, "o"},
    {0x00FE, "th"}, {0x0110, "D"},  {0x0111, "d"},  {0x0126, "H"},  {0x0127, "h"},  {0x0131, "i"},
    {0x0138, "q"},  {0x0141, "L"},  {0x0142, "l"},  {0x014A, "NG"}, {0x014B, "ng"}, {0x0152, "OE"},
    {0x0153, "oe"}, {0x0166, "T"},  {0x0167, "t"},  {0x0192, "f"},  {0x0259, "e"},
    // Greek capitals, then small letters.
    {0x0391, "A"}, {0x0392, "V"}, {0x0393, "G"}, {0x0394, "D"}, {0x0395, "E"}, {0x0396, "Z"},
    {0x0397, "I"}, {0x0398, "TH"}, {0x0399, "I"}, {0x039A, "K"}, {0x039B, "L"}, {0x039C, "M"},
    {0x039D, "N"}, {0x039E, "X"}, {0x039F, "O"}, {0x03A0, "P"}, {0x03A1, "R"}, {0x03A3, "S"},
    {0x03A4, "T"}, {0x03A5, "Y"}, {0x03A6, "F"}, {0x03A7, "CH"}, {0x03A8, "PS"}, {0x03A9, "O"},
    {0x03B1, "a"}, {0x03B2, "v"}, {0x03B3, "g"}, {0x03B4, "d"}, {0x03B5, "e"}, {0x03B6, "z"},
    {0x03B7, "i"}, {0x03B8, "th"}, {0x03B9, "i"}, {0x03BA, "k"}, {0x03BB, "l"}, {0x03BC, "m"},
    {0x03BD, "n"}, {0x03BE, "x"}, {0x03BF, "o"}, {0x03C0, "p"}, {0x03C1, "r"}, {0x03C2, "s"},
    {0x03C3, "s"}, {0x03C4, "t"}, {0x03C5, "y"}, {0x03C6, "f"}, {0x03C7, "ch"}, {0x03C8, "ps"},
    {0x03C9, "o"},
    // Cyrillic: Serbian, Macedonian and Ukrainian capitals, the Russian alphabet, then the same
    // small letters.
    {0x0402, "DJ"}, {0x0404, "YE"}, {0x0405, "DZ"}, {0x0406, "I"}, {0x0408, "J"}, {0x0409, "LJ"},
    {0x040A, "NJ"}, {0x040B, "C"}, {0x040F, "DZ"},
    {0x0410, "A"}, {0x0411, "B"}, {0x0412, "V"}, {0x0413, "G"}, {0x0414, "D"}, {0x0415, "E"},
    {0x0416, "ZH"}, {0x0417, "Z"}, {0x0418, "I"}, {0x0419, "Y"}, {0x041A, "K"}, {0x041B, "L"},
    {0x041C, "M"}, {0x041D, "N"}, {0x041E, "O"}, {0x041F, "P"}, {0x0420, "R"}, {0x0421, "S"},
    {0x0422, "T"}, {0x0423, "U"}, {0x0424, "F"}, {0x0425, "KH"}, {0x0426, "TS"}, {0x0427, "CH"},
    {0x0428, "SH"}, {0x0429, "SHCH"}, {0x042A, ""}, {0x042B, "Y"}, {0x042C, ""}, {0x042D, "E"},
    {0x042E, "YU"}, {0x042F, "YA"},
    {0x0430, "a"}, {0x0431, "b"}, {0x0432, "v"}, {0x0433, "g"}, {0x0434, "d"}, {0x0435, "e"},
    {0x0436, "zh"}, {0x0437, "z"}, {0x0438, "i"}, {0x0439, "y"}, {0x043A, "k"}, {0x043B, "l"},
    {0x043C, "m"}, {0x043D, "n"}, {0x043E, "o"}, {0x043F, "p"}, {0x0440, "r"}, {0x0441, "s"},
    {0x0442, "t"}, {0x0443, "u"}, {0x0444, "f"}, {0x0445, "kh"}, {0x0446, "ts"}, {0x0447, "ch"},
    {0x0448, "sh"}, {0x0449, "shch"}, {0x044A, ""}, {0x044B, "y"}, {0x044C, ""}, {0x044D, "e"},
    {0x044E, "yu"}, {0x044F, "ya"},
    {0x0452, "dj"}, {0x0454, "ye"}, {0x0455, "dz"}, {0x0456, "i"}, {0x0458, "j"}, {0x0459, "lj"},
    {0x045A, "nj"}, {0x045B, "c"}, {0x045F, "dz"}, {0x0490, "G"}, {0x0491, "g"},
    // Punctuation: dashes, quotes, the fraction slash (of ½), the euro.
    {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "-"}, {0x2015, "-"},
    {0x2018, "'"}, {0x2019, "'"}, {0x201A, ","}, {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""},
    {0x2044, "/"}, {0x20AC, "EUR"},
    // The arrows and the check mark of the screens, as ASCII draws them.
    {0x2190, "<"}, {0x2191, "^"}, {0x2192, ">"}, {0x2193, "v"}, {0x221A, "v"},
};

static_assert(sorted_by_code_point(kTable));

const std::string_view* table_spelling(char32_t u) { return find_code_point(kTable, u); }

bool is_small_letter(char32_t u) {
  if (u < 0x80) return u >= 'a' && u <= 'z';
  return utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(u)) &&
         utf8proc_category(static_cast<utf8proc_int32_t>(u)) == UTF8PROC_CATEGORY_LL;
}

// The parts of u's compatibility decomposition with the marks left out: empty for a mark on its
// own, u alone when u does not decompose.
std::u32string stripped_parts(char32_t u) {
  utf8proc_int32_t parts[18];
  int boundclass = 0;
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_STRIPMARK);
  utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(u), parts, 18, options, &boundclass);
  if (n < 0 || n > 18) return std::u32string(1, u);
  return std::u32string(parts, parts + n);
}

// "ZH" before a small letter as "Zh".
std::string capitalised(std::string_view spelling, char32_t next) {
  std::string s(spelling);
  if (s.size() > 1 && s[0] >= 'A' && s[0] <= 'Z' && is_small_letter(next))
    for (size_t i = 1; i < s.size(); ++i)
      if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
  return s;
}

}  // namespace

std::string ascii_spelling(char32_t u, char32_t next) {
  if (u < 0x80) return std::string(1, static_cast<char>(u));
  if (const std::string_view* s = table_spelling(u)) return capitalised(*s, next);
  if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(u))) return "?";
  std::u32string parts = stripped_parts(u);
  if (parts.size() == 1 && parts[0] == u) return "?";
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += ascii_spelling(parts[i], i + 1 < parts.size() ? parts[i + 1] : next);
  return out;
}

char ascii_letter(char32_t u) {
  std::string spelling = ascii_spelling(u);
  return spelling.empty() ? '?' : spelling[0];
}

std::string to_ascii(std::string_view utf8) {
  if (is_ascii(utf8)) return std::string(utf8);
  std::u32string chars = to_utf32(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < chars.size(); ++i) out += ascii_spelling(chars[i], i + 1 < chars.size() ? chars[i + 1] : 0);
  return out;
}

}  // namespace talvex::text
