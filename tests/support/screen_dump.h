// The screen as text, for failure messages and golden captures.
#pragma once
#include <string>

#include "runtime/console/backend.h"

namespace talvex::console {

// The 25 rows as UTF-8 lines (trailing blanks removed), each ending in a newline, with a ruler of
// column numbers above and row numbers in front.
std::string dump_screen(const ScreenImage& image);

// One row's 80 characters as UTF-8.
std::string row_text(const ScreenImage& image, int row);

}  // namespace talvex::console
