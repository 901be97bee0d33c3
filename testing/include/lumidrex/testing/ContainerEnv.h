#pragma once
// Points the user container and the secret key of one test at fresh temporary folders, and
// puts the variables back afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "lumidrex/testing/Environment.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("core-container");
    local = root / "local";
    local_env_.emplace("LUMIDREX_USER_LOCAL", local.string());
    config_env_.emplace("XDG_CONFIG_HOME", (root / "config").string());
  }
  void TearDown() override {
    local_env_.reset();
    config_env_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  std::filesystem::path root;
  std::filesystem::path local;

 private:
  std::optional<ScopedEnv> local_env_, config_env_;
};

}  // namespace lumidrex::test
