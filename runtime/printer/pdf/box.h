// Box-drawing characters as lines: which arms a character has (left, right, up, down; single or
// double), and the strokes that draw a page's box characters so that they join across cells,
// as the pins of a dot-matrix printer join them.
#pragma once
#include <array>
#include <optional>
#include <vector>

namespace talvex::printer {

// The arms of a box character in the order left, right, up, down: 0 none, 1 single, 2 double.
using BoxArms = std::array<unsigned char, 4>;
std::optional<BoxArms> box_arms(char32_t ch);

// A straight line from (x0, y0) to (x1, y1), in points on the page.
struct Stroke {
  double x0, y0, x1, y1;
};

// Collects the strokes of a page's box characters. Horizontal strokes that continue one another
// along a line are joined into one, so a rule across the page is a single line.
class BoxStrokes {
 public:
  explicit BoxStrokes(double line_width) : line_width_(line_width) {}
  // The cell's left edge x, its width, the top and height of its line, and its arms.
  void add(double x, double width, double top, double height, const BoxArms& arms);
  const std::vector<Stroke>& strokes() const { return strokes_; }
  void clear() { strokes_.clear(); }

 private:
  void add_line(Stroke s);
  double line_width_;
  std::vector<Stroke> strokes_;
};

}  // namespace talvex::printer
