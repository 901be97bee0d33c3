#pragma once
// The environment a test program needs, so that it runs the same alone as under CTest.

#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace lumidrex::test {

// Sets each "NAME=value" entry whose variable is unset, and an unset PATH to the C library's
// default. Every test program calls it with CTest's environment before its first test
// (lumidrex_test generates the call).
void set_default_environment(std::initializer_list<const char*> entries);

// The OpenCL binary cache folder that the tests of a run share (LUMIDREX_TEST_OPENCL_CACHE),
// created when missing. Throws std::runtime_error when the variable is empty.
std::filesystem::path shared_opencl_cache();

// Sets a variable (or, without a value, unsets it) for the scope, then puts the old value back,
// so that the tests after it in the same process see the environment they started with.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace lumidrex::test
