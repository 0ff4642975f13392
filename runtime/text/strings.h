// The string rules of the program: fixed-length strings are blank-padded, assigning cuts or pads,
// comparisons pad the shorter side with blanks, clipping drops trailing blanks, and centring puts
// the extra blank on the left. Strings are UTF-8 and their lengths count characters, not bytes.
#pragma once
#include <string>
#include <string_view>

namespace talvex::text {

// s cut to n characters or padded with blanks to n.
std::string fit(std::string_view s, size_t n);

// The n characters of s from character from on (fewer at its end), as substr counts bytes.
std::string_view slice(std::string_view s, size_t from, size_t n = std::string_view::npos);

// s without its trailing blanks.
std::string_view clip(std::string_view s);

// s without its leading and trailing blanks.
std::string_view trim(std::string_view s);

// s trimmed and centred in width; the extra blank of an odd spare width goes on the left.
// A text longer than width is cut.
std::string centre(std::string_view s, size_t width);

// Compares as fixed strings do: the shorter side counts as padded with blanks. <0, 0, >0.
int compare_padded(std::string_view a, std::string_view b);

// s with a-z turned into A-Z; every other byte is left as it is.
std::string upper(std::string_view s);

}  // namespace talvex::text
