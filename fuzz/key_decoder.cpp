// The key decoder on arbitrary terminal input. Beyond not crashing: the keys must not depend on
// how the bytes were split into reads (the first input byte chooses the split points), every key
// must be a code that exists, no byte may give more than one key, and nothing may be held once
// the timeout has expired.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "runtime/console/keys.h"
#include "runtime/terminal/key_decoder.h"

namespace {

using talvex::terminal::KeyDecoder;
namespace keys = talvex::keys;

constexpr int kNamedKeys[] = {
    keys::kEsc,  keys::kEnter, keys::kBackspace, keys::kTab,      keys::kHome,    keys::kUp,
    keys::kPgUp, keys::kLeft,  keys::kRight,     keys::kEnd,      keys::kDown,    keys::kPgDn,
    keys::kIns,  keys::kDel,   keys::kShiftTab,  keys::kCtrlEsc,  keys::kCtrlEnter,
    keys::kCtrlPgUp, keys::kCtrlPgDn};

bool in(int key, int low, int high) { return key >= low && key <= high; }

// The key codes keys.h defines: characters, named keys, Ctrl and Alt with a letter, the F keys
// alone and with Shift, Ctrl or Alt.
bool is_key_code(int key) {
  if (keys::is_printable(key)) return true;
  for (int named : kNamedKeys)
    if (key == named) return true;
  if (in(key, keys::ctrl('A'), keys::ctrl('Z')) || in(key, keys::alt('A'), keys::alt('Z'))) return true;
  for (int modifier : {0, keys::kShiftF, keys::kCtrlF, keys::kAltF})
    if (in(key, keys::F(1) + modifier, keys::F(10) + modifier)) return true;
  return false;
}

std::vector<int> decode(std::string_view bytes, size_t chunk) {
  KeyDecoder decoder;
  std::vector<int> out;
  for (size_t pos = 0; pos < bytes.size(); pos += chunk) decoder.feed(bytes.substr(pos, chunk), out);
  decoder.expire(out);
  if (decoder.waiting()) abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t chunk = data[0] % 8 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<int> whole = decode(bytes, bytes.size() + 1);
  if (whole.size() > bytes.size()) abort();
  for (int key : whole)
    if (!is_key_code(key)) abort();
  if (decode(bytes, chunk) != whole) abort();
  return 0;
}
