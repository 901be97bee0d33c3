/*
 * Checks the device cache against the OpenCL devices of the machine the test runs on: the device
 * list is compared with what clinfo prints, and command queues are borrowed, inspected through
 * opencl::Context and handed back. The tests work on one shared cache instance, so a test that
 * borrows queues returns them before it ends; otherwise the pool counts another test relies on
 * would shift. Handles travel as const void*: device handles are cast back to clHelper::Device,
 * queue handles are wrapped in a Context.
 */
#include "lumidrex/gpu/DeviceCache.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "lumidrex/gpu/opencl/Context.h"
#include "lumidrex/testing/Support.h"

namespace lumidrex {
namespace {

// Keeps the text after the first ": " that follows "Device #", so "Device #0: Foo" yields "Foo";
// lines without the marker, such as platform headings, are skipped. The order of the output is
// kept, because the caller compares by index.
std::vector<std::string> clinfo_device_names() {
  std::vector<std::string> names;
  std::istringstream in(test::run_capture({"clinfo", "-l"}));
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find("Device #");
    if (at == std::string::npos) continue;
    names.push_back(line.substr(line.find(": ", at) + 2));
  }
  return names;
}

const clHelper::Device& device_of(const void* handle) { return *static_cast<const clHelper::Device*>(handle); }

TEST(DeviceCache, ListsTheDevicesClinfoReports) {
  auto& cache = gpu_device_cache::instance();
  const auto all = cache.get_device_list(kDeviceTypeGPU | kDeviceTypeCPU | kDeviceTypeOther);
  const auto expected = clinfo_device_names();
  // Two empty lists would compare equal and the loop would check nothing, so an empty clinfo
  // result stops the test here.
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(all.size(), expected.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(device_of(all[i]).name, expected[i]);
    EXPECT_NE(device_of(all[i]).clDeviceID, nullptr);
    EXPECT_NE(device_of(all[i]).globalMemSize, ~0ULL);
    EXPECT_GT(device_of(all[i]).maxWorkGroupSize, 0u);
    EXPECT_GT(device_of(all[i]).maxClockFrequency, 0.0);
  }
}

TEST(DeviceCache, MasksSelectByTypeAndGpuRequestsFallBackToCpu) {
  auto& cache = gpu_device_cache::instance();
  const auto cpus = cache.get_device_list(kDeviceTypeCPU);
  for (const void* d : cpus) EXPECT_EQ(gpu_device_cache::device_type_bit(d), kDeviceTypeCPU);
  EXPECT_EQ(cache.get_device_list(), cache.get_device_list(kDeviceTypeGPU | kDeviceTypeCPU));
  const auto gpus = cache.get_device_list(kDeviceTypeGPU);
  bool any_gpu = false;
  for (const void* d : cache.get_device_list(14)) any_gpu |= gpu_device_cache::device_type_bit(d) == kDeviceTypeGPU;
  // any_gpu comes from the wider mask, because the GPU request alone cannot tell a real match from
  // the CPU fallback.
  if (!any_gpu) {
    EXPECT_EQ(gpus, cpus);  // a CPU-only machine still renders
  }
  for (const void* d : cache.get_device_list(kDeviceTypeOther))
    EXPECT_EQ(gpu_device_cache::device_type_bit(d), kDeviceTypeOther);
  EXPECT_EQ(gpu_device_cache::device_type_bit(nullptr), kDeviceTypeOther);
}

TEST(DeviceCache, DeviceIdsAndLookups) {
  auto& cache = gpu_device_cache::instance();
  // The id of a null handle is ~0ULL, and the same value passed to get_command_queue below yields
  // no queue.
  EXPECT_EQ(get_device_id(nullptr), ~0ULL);
  const void* def = cache.get_default_device();
  ASSERT_NE(def, nullptr);
  // The default is the last entry of this list, so a change of list order also changes the default
  // device.
  EXPECT_EQ(def, cache.get_device_list(14).back());
  EXPECT_EQ(cache.get_device(get_device_id(def)), def);
  EXPECT_EQ(cache.get_device(12345), nullptr);
  EXPECT_EQ(cache.get_command_queue(~0ULL), nullptr);
  EXPECT_EQ(cache.get_command_queue(12345), nullptr);
  EXPECT_EQ(cache.get_default_device(), def);  // nothing was created
}

// Seventeen is one more than the sixteen queues of a pool item, so the last loan forces a second
// item. The context comparisons hold only if the first item is entirely free at the start: with
// one queue still out, the sixteenth loan would already come from another context.
TEST(DeviceCache, SeventeenLoansGrowThePoolAndReturnsFreeThem) {
  auto& cache = gpu_device_cache::instance();
  const void* device = cache.get_default_device();
  const auto id = get_device_id(device);
  std::vector<const void*> lent;
  for (int i = 0; i < 17; ++i) {
    lent.push_back(cache.get_command_queue(id));
    ASSERT_NE(lent.back(), nullptr);
  }
  EXPECT_EQ(std::set<const void*>(lent.begin(), lent.end()).size(), 17u);
  // The 17th queue sits on a second item with its own context.
  const opencl::Context first(lent[0]), sixteenth(lent[15]), seventeenth(lent[16]);
  EXPECT_EQ(first.get_context(), sixteenth.get_context());
  EXPECT_NE(first.get_context(), seventeenth.get_context());
  EXPECT_EQ(seventeenth.get_device_id(), static_cast<const clHelper::Device*>(device)->clDeviceID);
  EXPECT_EQ(get_device_id(cache.get_default_device()), id);

  for (const void* q : lent) EXPECT_TRUE(cache.return_command_queue(q));
  EXPECT_TRUE(cache.return_command_queue(lent[3]));  // twice: still held, nothing changes
  // The address of a local stands for a queue the cache never lent.
  int unknown = 0;
  EXPECT_FALSE(cache.return_command_queue(&unknown));
  EXPECT_FALSE(cache.return_command_queue(nullptr));

  // Freed queues are lent again: the first 16 from the first item, the next from the second; no third item.
  std::vector<const void*> again;
  for (int i = 0; i < 17; ++i) again.push_back(cache.get_command_queue(id));
  // Equal sets show that the second round created no queue; the order in which queues come out is
  // left open.
  EXPECT_EQ(std::set<const void*>(again.begin(), again.end()), std::set<const void*>(lent.begin(), lent.end()));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(opencl::Context(again[i]).get_context(), first.get_context());
  for (const void* q : again) cache.return_command_queue(q);
}

TEST(DeviceCache, DefaultQueueBelongsToTheDefaultDevice) {
  auto& cache = gpu_device_cache::instance();
  const void* queue = cache.get_default_command_queue();
  ASSERT_NE(queue, nullptr);
  const opencl::Context context(queue);
  EXPECT_EQ(context.get_command_queue(), queue);
  // The numeric device id is the pointer value of the cl_device_id, which is why the two can be
  // compared after the cast.
  EXPECT_EQ(reinterpret_cast<std::uint64_t>(context.get_device_id()), get_device_id(cache.get_default_device()));
  EXPECT_EQ(context.get_last_error(), CL_SUCCESS);
  EXPECT_TRUE(cache.return_command_queue(queue));
}

TEST(DeviceCache, ContextOfAnInvalidQueueThrows) {
  try {
    opencl::Context context(nullptr);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    // The text is compared literally, so rewording the message in the library breaks this test.
    EXPECT_STREQ(e.what(), "Unable to get OpenCL the device");
  }
}

}  // namespace
}  // namespace lumidrex
