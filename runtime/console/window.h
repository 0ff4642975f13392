// A window: an area of the screen opened over what lies beneath and restoring it when closed
// (on destruction, when the procedure that opened it returns). Windows close in reverse order of
// opening, which scoped objects give by themselves.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/console/console.h"

namespace talvex::console {

class Window {
 public:
  // Saves the area and blanks it in attr.
  Window(Console& con, int row, int col, int rows, int cols, uint8_t attr);
  // The whole screen.
  Window(Console& con, uint8_t attr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Restores what lay beneath now; the destructor then does nothing.
  void close();

  int row() const { return row_; }
  int col() const { return col_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  uint8_t attr() const { return attr_; }
  Console& console() const { return con_; }

  // Output at window coordinates (row 1, column 1 is the window's top-left corner).
  void write(int row, int col, std::string_view text);
  void write(int row, int col, std::string_view text, uint8_t attr);
  // A frame on the window's edge; a frame at window coordinates.
  void frame(FrameStyle style);
  void frame(int row, int col, int rows, int cols, FrameStyle style);

 private:
  Console& con_;
  int row_, col_, rows_, cols_;
  uint8_t attr_;
  bool open_ = true;
  std::vector<Cell> saved_;
};

}  // namespace talvex::console
