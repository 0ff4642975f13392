// An environment variable set for the life of the object, then put back as it was.
#pragma once
#include <stdlib.h>

#include <optional>
#include <string>

namespace talvex::testing {

class EnvSetting {
 public:
  // value nullptr: unset.
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~EnvSetting() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace talvex::testing
