// Box characters as strokes (pdf/box.h). An arm runs from the cell's edge to its centre and on by
// half a line width, so that a corner is closed and the arms of neighbouring cells meet end to
// end. A double arm is two lines a gap apart, centred where the single line would be.
#include "runtime/printer/pdf/box.h"

#include <algorithm>
#include <span>

namespace talvex::printer {

namespace {

struct BoxChar {
  char32_t ch;
  BoxArms arms;
};
// The box characters of code page 437 (U+2500 to U+256C).
constexpr BoxChar kBoxChars[] = {
    {U'─', {1, 1, 0, 0}}, {U'│', {0, 0, 1, 1}}, {U'┌', {0, 1, 0, 1}}, {U'┐', {1, 0, 0, 1}},
    {U'└', {0, 1, 1, 0}}, {U'┘', {1, 0, 1, 0}}, {U'├', {0, 1, 1, 1}}, {U'┤', {1, 0, 1, 1}},
    {U'┬', {1, 1, 0, 1}}, {U'┴', {1, 1, 1, 0}}, {U'┼', {1, 1, 1, 1}}, {U'═', {2, 2, 0, 0}},
    {U'║', {0, 0, 2, 2}}, {U'╒', {0, 2, 0, 1}}, {U'╓', {0, 1, 0, 2}}, {U'╔', {0, 2, 0, 2}},
    {U'╕', {2, 0, 0, 1}}, {U'╖', {1, 0, 0, 2}}, {U'╗', {2, 0, 0, 2}}, {U'╘', {0, 2, 1, 0}},
    {U'╙', {0, 1, 2, 0}}, {U'╚', {0, 2, 2, 0}}, {U'╛', {2, 0, 1, 0}}, {U'╜', {1, 0, 2, 0}},
    {U'╝', {2, 0, 2, 0}}, {U'╞', {0, 2, 1, 1}}, {U'╟', {0, 1, 2, 2}}, {U'╠', {0, 2, 2, 2}},
    {U'╡', {2, 0, 1, 1}}, {U'╢', {1, 0, 2, 2}}, {U'╣', {2, 0, 2, 2}}, {U'╤', {2, 2, 0, 1}},
    {U'╥', {1, 1, 0, 2}}, {U'╦', {2, 2, 0, 2}}, {U'╧', {2, 2, 1, 0}}, {U'╨', {1, 1, 2, 0}},
    {U'╩', {2, 2, 2, 0}}, {U'╪', {2, 2, 1, 1}}, {U'╫', {1, 1, 2, 2}}, {U'╬', {2, 2, 2, 2}},
};

constexpr double kDoubleGap = 2.0;  // points between the two lines of a double arm

}  // namespace

std::optional<BoxArms> box_arms(char32_t ch) {
  if (ch < U'─' || ch > U'╬') return std::nullopt;
  for (const BoxChar& b : kBoxChars)
    if (b.ch == ch) return b.arms;
  return std::nullopt;
}

namespace {

// How far past the cell's centre a line of an arm reaches, so that lines meet as box characters
// join: a single line reaches over the far line of a double arm across it; of a double arm's two
// lines, the one toward a double arm across stops at that arm's near line, the one away from it
// runs on to its far line (the outer line of a corner), and lines with no double arm across meet
// at the centre.
double reach(const BoxArms& arms, int arm, double offset, double over) {
  const int across[2] = {arm < 2 ? 2 : 0, arm < 2 ? 3 : 1};  // up, down or left, right
  const double gap = kDoubleGap / 2;
  if (offset == 0) return over + (std::max(arms[across[0]], arms[across[1]]) == 2 ? gap : 0);
  int toward = across[offset < 0 ? 0 : 1], away = across[offset < 0 ? 1 : 0];
  if (arms[toward] == 2) return over - gap;
  if (arms[away] == 2) return over + gap;
  return over;
}

}  // namespace

void BoxStrokes::add(double x, double width, double top, double height, const BoxArms& arms) {
  double cx = x + width / 2, cy = top + height / 2, over = line_width_ / 2;
  const double ends[4] = {x, x + width, top, top + height};
  const double doubled[2] = {-kDoubleGap / 2, kDoubleGap / 2}, single[1] = {0};
  for (int arm = 0; arm < 4; ++arm) {
    if (arms[arm] == 0) continue;
    for (double d : arms[arm] == 2 ? std::span<const double>(doubled) : std::span<const double>(single)) {
      double r = reach(arms, arm, d, over);
      if (arm < 2) {
        double from = arm == 0 ? cx + r : cx - r;
        add_line({std::min(from, ends[arm]), cy + d, std::max(from, ends[arm]), cy + d});
      } else {
        double from = arm == 2 ? cy + r : cy - r;
        add_line({cx + d, std::min(from, ends[arm]), cx + d, std::max(from, ends[arm])});
      }
    }
  }
}

void BoxStrokes::add_line(Stroke s) {
  // A horizontal line starting where one of the last few ends, on the same height, extends it.
  constexpr double kTouch = 0.01;
  if (s.y0 == s.y1) {
    size_t look = std::min<size_t>(strokes_.size(), 4);
    for (size_t i = strokes_.size() - look; i < strokes_.size(); ++i) {
      Stroke& last = strokes_[i];
      if (last.y0 == s.y0 && last.y1 == s.y1 && s.x0 <= last.x1 + kTouch && s.x1 >= last.x0) {
        last.x0 = std::min(last.x0, s.x0);
        last.x1 = std::max(last.x1, s.x1);
        return;
      }
    }
  }
  strokes_.push_back(s);
}

}  // namespace talvex::printer
