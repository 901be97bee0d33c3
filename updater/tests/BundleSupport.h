#pragma once
// Bundle tests: a private temporary folder per test, bundles built by make_bundle.py (Python's
// zipfile), and a look at everything a test left in its folder.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ManagerSupport.h"

namespace lumidrex::test {

class BundleTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    tmp = root / "tmp";
    input = root / "input";
    std::filesystem::create_directories(tmp);
    std::filesystem::create_directories(input);
    ::setenv("TMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    ManagerTest::TearDown();
  }

  // Writes an input file below input/ and gives its path.
  std::string input_file(const std::string& name, const std::string& data) {
    const auto path = input / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
    return path.string();
  }

  // Builds the archive at out from entries ({"name", and "source", "text" or "symlink"}),
  // flipping a data byte of the entry named corrupt when given.
  void make_bundle(const std::filesystem::path& out, const nlohmann::json& entries, const std::string& corrupt = {}) {
    nlohmann::json spec = {{"entries", entries}};
    if (!corrupt.empty()) spec["corrupt"] = corrupt;
    const auto spec_path = input_file("spec.json", spec.dump());
    int code = -1;
    run_capture({python(), LUMIDREX_TESTING_DIR "/scripts/make_bundle.py", out.string(), spec_path}, {}, &code);
    ASSERT_EQ(code, 0);
  }

  // Every path below root, relative to it, leaving out the inputs and the secret key folder.
  std::set<std::string> left_in_root() const {
    std::set<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      const auto relative = e.path().lexically_relative(root).string();
      if (!relative.starts_with("input") && !relative.starts_with("config")) paths.insert(relative);
    }
    return paths;
  }

  std::filesystem::path tmp;
  std::filesystem::path input;
};

}  // namespace lumidrex::test
