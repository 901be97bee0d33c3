/*
 * Checks how render code gets a device queue and how often it may warn about memory. A wait calls
 * its source again and again until it returns a queue or the time limit passes. Queues from the
 * plug-in's own devices are borrowed and must be returned.
 */
#include "lumidrex/ofx/plugin/DeviceQueue.h"

#include <gtest/gtest.h>

namespace lumidrex::ofx {
namespace {

TEST(DeviceQueue, AWaitEndsWithTheFirstQueueLent) {
  int tries = 0;
  const int token = 0;
  const void* queue = wait_for_queue(
      [&]() -> const void* { return ++tries == 3 ? &token : nullptr; }, std::chrono::milliseconds(10000));
  EXPECT_EQ(queue, &token);
  EXPECT_EQ(tries, 3);
}

TEST(DeviceQueue, AWaitWithoutAFreeQueueGivesUpAtItsLimit) {
  int tries = 0;
  const auto start = std::chrono::steady_clock::now();
  const void* queue = wait_for_queue(
      [&]() -> const void* {
        ++tries;
        return nullptr;
      },
      std::chrono::milliseconds(40));
  EXPECT_EQ(queue, nullptr);
  EXPECT_GT(tries, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
}

TEST(DeviceQueue, OwnDevicesLendAQueueAndTakeItBack) {
  const void* first = borrow_own_queue();
  ASSERT_NE(first, nullptr);
  const void* second = borrow_own_queue();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);  // a lent queue is not lent twice
  return_own_queue(first);
  return_own_queue(second);
}

// The last warning time moves only when a warning is due. After 1000, the calls at 1003 and 1005
// are refused and leave it alone, so 1006, exactly six later, is due; the second 1006 is not.
TEST(DeviceQueue, MemoryWarningsAtMostOnceInSixSeconds) {
  std::atomic<std::int64_t> last{0};
  struct Step {
    std::int64_t now;
    bool due;
  };
  for (const Step step : {Step{1000, true}, Step{1003, false}, Step{1005, false}, Step{1006, true}, Step{1006, false},
                          Step{1020, true}})
    EXPECT_EQ(memory_warning_due(last, step.now), step.due) << step.now;
}

}  // namespace
}  // namespace lumidrex::ofx
