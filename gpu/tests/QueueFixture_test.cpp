// The queue fixture's teardown, seen from a test program that ends right after its test.

#include <gtest/gtest.h>

#include <filesystem>

#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

// A launch left queued by a test has ended before its program exits. The child has a kernel
// cache of the driver's own, empty, so that launch compiles its work-group code when it runs.
TEST(QueueFixture, LaunchLeftQueuedEndsWithItsTest) {
  const auto driver_cache = test::make_temp_dir("driver-cache");
  const pid_t child = test::spawn({PENDING_LAUNCH_CLIENT_PATH}, {"POCL_CACHE_DIR=" + driver_cache.string()});
  ASSERT_GT(child, 0);
  EXPECT_EQ(test::wait_exit(child), 0);
  std::filesystem::remove_all(driver_cache);
}

}  // namespace
}  // namespace lumidrex
