#pragma once
// A lent queue of the default device and an OpenCL cache folder for the program tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/OpenCLCacheDir.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/opencl/Context.h"
#include "lumidrex/testing/Environment.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex::test {

class QueueFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests of one run share the slow first build through this folder.
    set_opencl_cache_dir(shared_opencl_cache().string());
    queue = gpu_device_cache::instance().get_default_command_queue();
    ASSERT_NE(queue, nullptr);
  }
  void TearDown() override {
    if (!queue) return;
    // The test's launches end with it: a launch still running when the process exits keeps the
    // driver compiling while the compiler's statics are destroyed, and the driver aborts.
    EXPECT_EQ(clFinish(static_cast<cl_command_queue>(const_cast<void*>(queue))), CL_SUCCESS);
    gpu_device_cache::instance().return_command_queue(queue);
  }

  const void* queue = nullptr;
};

// A float RGBA 2D texture of w x h, filled from data when given.
inline std::shared_ptr<TextureHolder> texture(const void* queue, std::uint64_t w, std::uint64_t h,
                                              const float* data = nullptr) {
  TextureDesc d;
  d.width = w;
  d.height = h;
  return TextureHolder::Make(queue, d, data);
}

// The texture's pixels read back; a failed read fails the test.
inline std::vector<float> pixels_of(const std::shared_ptr<TextureHolder>& t) {
  std::vector<float> out;
  EXPECT_FALSE(t->get_bytes(out));
  return out;
}

}  // namespace lumidrex::test
