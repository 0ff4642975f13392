// A station directory of its own for one test: a fresh temporary directory with DBDATA in it,
// removed with everything in it when the test ends.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace talvex::testing {

class TempStation {
 public:
  TempStation() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "talvex-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    std::filesystem::create_directory(dbdata());
  }
  ~TempStation() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempStation(const TempStation&) = delete;
  TempStation& operator=(const TempStation&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path dbdata() const { return root_ / "DBDATA"; }
  std::filesystem::path file(const std::string& name) const { return dbdata() / (name + ".DAT"); }

 private:
  std::filesystem::path root_;
};

}  // namespace talvex::testing
