// Test helper: one test on the queue fixture that leaves its launch queued, as a test program
// run alone. The exit handler registered first runs last, after the driver's compiler has been
// torn down; it waits for the queue as a process that is slow to exit would, so a launch still
// pending at the end of the test runs there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "lumidrex/gpu/RgbaStream.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace {

cl_command_queue kept = nullptr;

void wait_for_kept_queue() {
  if (!kept) return;
  clFinish(kept);
  clReleaseCommandQueue(kept);
}

class PendingLaunch : public lumidrex::test::QueueFixture {};

TEST_F(PendingLaunch, LeavesItsLaunchQueued) {
  kept = static_cast<cl_command_queue>(const_cast<void*>(queue));
  clRetainCommandQueue(kept);
  const std::vector<float> frame(4 * 3 * 4, 0.5f);
  const lumidrex::Rgba2Texture launch(queue, frame.data(), 4, 3, false, false);
  ASSERT_TRUE(launch.get_texture());
}

}  // namespace

int main(int argc, char** argv) {
  // Before the first OpenCL call, so that it runs after the driver's own exit handlers.
  std::atexit(wait_for_kept_queue);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
