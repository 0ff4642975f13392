// The help file: topics by help key (format in docs/console.md).
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::console {

struct HelpTopic {
  bool found;
  std::vector<std::string> lines;  // UTF-8; when not found, a line saying why
};

HelpTopic read_help(const std::filesystem::path& file, std::string_view key);

}  // namespace talvex::console
