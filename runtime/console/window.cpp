// Windows save the cells beneath them and put them back when closed.
#include "runtime/console/window.h"

namespace talvex::console {

Window::Window(Console& con, int row, int col, int rows, int cols, uint8_t attr)
    : con_(con), row_(row), col_(col), rows_(rows), cols_(cols), attr_(attr) {
  saved_.reserve(static_cast<size_t>(rows * cols));
  // Cells outside the screen are saved as default ones, so saved_ has exactly rows * cols entries
  // in row order, which close() relies on.
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c)
      saved_.push_back(on_screen(r, c) ? con.image_.at(r, c) : Cell{});
  // Blanking comes after the save; the other way round, close() would put back blanks.
  con.blank(row, col, rows, cols, attr);
}

Window::Window(Console& con, uint8_t attr) : Window(con, 1, 1, kRows, kCols, attr) {}

Window::~Window() { close(); }

void Window::close() {
  // Makes a second close harmless: without it, the destructor after an explicit close() would
  // overwrite whatever was drawn there since.
  if (!open_) return;
  open_ = false;
  auto it = saved_.begin();
  // The iterator advances for off-screen cells too, keeping it in step with the constructor's
  // order.
  for (int r = row_; r < row_ + rows_; ++r)
    for (int c = col_; c < col_ + cols_; ++c, ++it)
      if (on_screen(r, c)) con_.image_.at(r, c) = *it;
}

// Both coordinates are 1-based, hence the - 1: row 3 of a window at row 5 is screen row 7.
void Window::write(int row, int col, std::string_view text) {
  con_.write(row_ + row - 1, col_ + col - 1, text);
}

void Window::write(int row, int col, std::string_view text, uint8_t attr) {
  con_.write(row_ + row - 1, col_ + col - 1, text, attr);
}

void Window::frame(FrameStyle style) { con_.frame(row_, col_, rows_, cols_, style); }

void Window::frame(int row, int col, int rows, int cols, FrameStyle style) {
  con_.frame(row_ + row - 1, col_ + col - 1, rows, cols, style);
}

}  // namespace talvex::console
