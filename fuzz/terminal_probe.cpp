// The reader of the terminal's answers on arbitrary input. Beyond not crashing: what it takes for
// answers and what it passes on as keys must not depend on how the bytes were split into reads
// (the first input byte chooses the split points), and it holds nothing once the wait is over.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/terminal/terminal_probe.h"

namespace {

using talvex::terminal::AnswerReader;
using talvex::terminal::TerminalAnswers;

struct Read {
  TerminalAnswers answers;
  std::string keys;
};

Read read(std::string_view bytes, size_t chunk) {
  AnswerReader reader;
  for (size_t pos = 0; pos < bytes.size(); pos += chunk) reader.feed(bytes.substr(pos, chunk));
  reader.finish();
  Read r{reader.answers(), reader.take_keys()};
  if (!reader.take_keys().empty()) abort();
  return r;
}

bool same(const Read& a, const Read& b) {
  return a.keys == b.keys && a.answers.fenced == b.answers.fenced &&
         a.answers.kitty_flags == b.answers.kitty_flags &&
         a.answers.modify_other_keys == b.answers.modify_other_keys &&
         a.answers.colours == b.answers.colours && a.answers.version == b.answers.version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t chunk = data[0] % 8 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  Read whole = read(bytes, bytes.size() + 1);
  if (whole.keys.size() > bytes.size()) abort();
  if (!same(read(bytes, chunk), whole)) abort();
  return 0;
}
