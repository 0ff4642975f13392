// The mapping of a report's device text to its device, on arbitrary texts of the settings
// field's 10 characters. A file name that is not absolute must land in the station directory
// unless it climbs out with ".." on purpose; an absolute name is taken as it is; LPT1..LPT3 are
// the local printers 0..2. Trailing blanks and the letter case of the device names change
// nothing, and every station directory, absolute or relative, gets the same kind of device.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/printer/printer.h"
#include "runtime/text/strings.h"

namespace {

namespace fs = std::filesystem;
using talvex::printer::DeviceTarget;
using Kind = DeviceTarget::Kind;

constexpr size_t kDeviceChars = 10;  // a device field of the station settings
const fs::path kStations[] = {"/srv/talvex/station", "station", "."};

void require(bool holds) {
  if (!holds) abort();
}

// The file name as the file system reads it: "\" is a "/", and a NUL byte ends the name.
std::string system_name(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name.substr(0, name.find('\0'));
}

bool climbs(const fs::path& name) {
  for (const fs::path& part : name)
    if (part == "..") return true;
  return false;
}

// True when path names the station directory or something in it.
bool inside(const fs::path& path, const fs::path& station) {
  fs::path rest = path.lexically_normal().lexically_relative(station.lexically_normal());
  return !rest.empty() && *rest.begin() != "..";
}

void check_file(const DeviceTarget& t, const fs::path& station) {
  require(!t.name.empty() && t.name.front() != ' ' && t.name.back() != ' ');
  fs::path name(system_name(t.name));
  fs::path opened(t.file.c_str());  // what open() is given
  if (name.is_absolute()) require(opened == name);
  else if (!climbs(name)) require(inside(opened, station));
}

void check(const DeviceTarget& t, const fs::path& station) {
  switch (t.kind) {
    case Kind::standard_printer: require(t.name.empty() && t.file.empty()); break;
    case Kind::discard: require(t.name == "NUL" && t.file.empty()); break;
    case Kind::local_printer:
      require(t.lpt >= 0 && t.lpt <= 2 && t.name == "LPT" + std::to_string(t.lpt + 1));
      break;
    case Kind::file: check_file(t, station); break;
  }
  if (t.kind != Kind::local_printer) require(t.lpt == -1);
  if (t.kind != Kind::file) require(!t.append);
}

bool same(const DeviceTarget& a, const DeviceTarget& b) {
  return a.kind == b.kind && a.name == b.name && a.lpt == b.lpt && a.file == b.file &&
         a.append == b.append;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), std::min(size, kDeviceChars));
  std::string field = talvex::text::fit(text, kDeviceChars);  // as the record holds it
  Kind kind = talvex::printer::device_target(text, kStations[0]).kind;
  for (const fs::path& station : kStations) {
    DeviceTarget t = talvex::printer::device_target(text, station);
    check(t, station);
    require(t.kind == kind);
    require(same(t, talvex::printer::device_target(field, station)));
    DeviceTarget upper = talvex::printer::device_target(talvex::text::upper(text), station);
    require(upper.kind == t.kind && upper.lpt == t.lpt && upper.append == t.append);
  }
  return 0;
}
