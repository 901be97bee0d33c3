#pragma once
// Shared parts of the export tests: the export process settings, the shared OpenCL binary
// cache, a temporary folder, and the independent reading of .cube files.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "lumidrex/cubeforge/LookExport.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/testing/Environment.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cubeforge::configure_export_process();
    set_opencl_cache_dir(shared_opencl_cache().string());
    dir = make_temp_dir("cubeforge-export");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
};

// cube_reference.py's reading of a .cube file.
inline nlohmann::json read_cube(const std::filesystem::path& path) {
  int code = -1;
  const std::string out =
      run_capture({python(), std::string(LUMIDREX_TESTING_DIR) + "/scripts/cube_reference.py", "read", path.string()}, {},
                  &code);
  EXPECT_EQ(code, 0) << out;
  return code == 0 ? nlohmann::json::parse(out) : nlohmann::json();
}

}  // namespace lumidrex::test
