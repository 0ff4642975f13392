// The stop dialog's text of a file operation that failed, one wording for every screen.
#pragma once
#include <string>
#include <string_view>

namespace talvex::engines {

// "Feil: <the file layer's error>. <where>", where saying what was being done ("Ved endring i
// COUNTRY").
inline std::string failure_text(std::string_view error, std::string_view where) {
  std::string out = "Feil: ";
  out += error;
  out += ". ";
  out += where;
  return out;
}

}  // namespace talvex::engines
