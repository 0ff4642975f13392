// Terminal output: bytes and time for a full-screen redraw, a one-row change and a typed
// character, beside the baseline of redrawing the whole screen for every change.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "runtime/terminal/terminal_output.h"
#include "runtime/text/cp437.h"

namespace {

using talvex::console::Cell;
using talvex::terminal::ColourMode;
using talvex::console::kCols;
using talvex::console::kRows;
using talvex::console::ScreenImage;
using talvex::terminal::TerminalOutput;

// A screen like the program's forms: a blue window, a frame, labels and fields in three colours.
ScreenImage form_screen() {
  ScreenImage image;
  for (Cell& c : image.cells) c = {' ', 0x1F};
  for (int col = 1; col <= kCols; ++col) image.at(1, col).ch = image.at(kRows, col).ch = U'═';
  for (int row = 2; row < kRows; ++row) {
    image.at(row, 1).ch = image.at(row, kCols).ch = U'║';
    std::string label = "Field " + std::to_string(row) + " ....:";
    for (size_t i = 0; i < label.size(); ++i) image.at(row, 3 + i) = {char32_t(label[i]), 0x1E};
    for (int col = 20; col < 60; ++col) image.at(row, col) = {char32_t('A' + col % 26), 0x70};
  }
  return image;
}

// Every cell its own character and colours: the most a redraw can cost.
ScreenImage motley_screen() {
  std::mt19937 rng(1);
  ScreenImage image;
  for (Cell& c : image.cells) c = {talvex::text::cp437_to_unicode(uint8_t(rng() % 256)), uint8_t(rng() % 256)};
  return image;
}

void full_redraw(benchmark::State& state, const ScreenImage& image,
                 ColourMode mode = ColourMode::indexed16) {
  TerminalOutput output;
  output.set_colour_mode(mode);
  std::string bytes;
  size_t total = 0;
  for (auto _ : state) {
    output.invalidate();
    bytes.clear();
    output.render(image, bytes);
    total += bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = benchmark::Counter(double(total), benchmark::Counter::kAvgIterations);
}

void BM_FullRedrawForm(benchmark::State& state) { full_redraw(state, form_screen()); }
void BM_FullRedrawEveryCellColoured(benchmark::State& state) { full_redraw(state, motley_screen()); }
// The same two screens with the colours as 256-colour entries (1) or RGB values (2).
void BM_FullRedrawFormColourMode(benchmark::State& state) {
  full_redraw(state, form_screen(), static_cast<ColourMode>(state.range(0)));
}
void BM_FullRedrawEveryCellColouredColourMode(benchmark::State& state) {
  full_redraw(state, motley_screen(), static_cast<ColourMode>(state.range(0)));
}

// One row of a field's text changes, back and forth.
void BM_OneRowChange(benchmark::State& state) {
  ScreenImage images[2] = {form_screen(), form_screen()};
  for (int col = 20; col < 60; ++col) images[1].at(12, col).ch = U'z';
  TerminalOutput output;
  std::string bytes;
  output.render(images[0], bytes);
  size_t total = 0;
  int which = 1;
  for (auto _ : state) {
    bytes.clear();
    output.render(images[which], bytes);
    which ^= 1;
    total += bytes.size();
  }
  state.counters["bytes"] = benchmark::Counter(double(total), benchmark::Counter::kAvgIterations);
}

// Typing into an entry field: one character and the cursor moving on. With redraw_all, the
// baseline of a writer that sends the whole screen every time. first and second are the two
// characters typed by turns over the field.
void typed_character(benchmark::State& state, bool redraw_all, char32_t first = U'x', char32_t second = U'y') {
  ScreenImage image = form_screen();
  image.cursor_visible = true;
  image.cursor_row = 10;
  image.cursor_col = 20;
  TerminalOutput output;
  std::string bytes;
  output.render(image, bytes);
  size_t total = 0;
  char32_t typed = first;
  for (auto _ : state) {
    image.at(10, image.cursor_col).ch = typed;
    image.cursor_col = image.cursor_col == 59 ? 20 : image.cursor_col + 1;
    if (image.cursor_col == 20) typed = typed == first ? second : first;  // each pass types anew
    if (redraw_all) output.invalidate();
    bytes.clear();
    output.render(image, bytes);
    total += bytes.size();
  }
  state.counters["bytes"] = benchmark::Counter(double(total), benchmark::Counter::kAvgIterations);
}

void BM_TypedCharacter(benchmark::State& state) { typed_character(state, false); }
void BM_TypedCharacterBaselineFullRedraw(benchmark::State& state) { typed_character(state, true); }
// Letters beyond code page 437: two bytes of UTF-8 for ø and ł, three for Ж and Щ's neighbours.
void BM_TypedCharacterBeyondCodePage437(benchmark::State& state) { typed_character(state, false, U'ø', U'ł'); }

BENCHMARK(BM_FullRedrawForm);
BENCHMARK(BM_FullRedrawEveryCellColoured);
BENCHMARK(BM_FullRedrawFormColourMode)->Arg(1)->Arg(2);
BENCHMARK(BM_FullRedrawEveryCellColouredColourMode)->Arg(1)->Arg(2);
BENCHMARK(BM_OneRowChange);
BENCHMARK(BM_TypedCharacter);
BENCHMARK(BM_TypedCharacterBaselineFullRedraw);
BENCHMARK(BM_TypedCharacterBeyondCodePage437);

}  // namespace

BENCHMARK_MAIN();
