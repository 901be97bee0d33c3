#pragma once
// Points the user container and the secret key of one test at fresh temporary folders.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("core-container");
    local = root / "local";
    ::setenv("LUMIDREX_USER_LOCAL", local.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("LUMIDREX_USER_LOCAL");
    ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  std::filesystem::path root;
  std::filesystem::path local;
};

}  // namespace lumidrex::test
