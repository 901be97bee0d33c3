#include <gtest/gtest.h>

#include <thread>

#include "lumidrex/gpu/DeviceCache.h"
#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using test::pixels_of;
using test::texture;

constexpr const char* kTestProgram = "tests/gpu_test_kernels.cl";

TextureDesc desc_of(std::uint64_t w, std::uint64_t h,
                    TextureDesc::PixelFormat format = TextureDesc::PixelFormat::float32) {
  TextureDesc d;
  d.width = w;
  d.height = h;
  d.pixel_format = format;
  return d;
}

class TexturePoolTest : public test::QueueFixture {};

TEST_F(TexturePoolTest, ReturnedTexturesServeTheSameDescriptionOnly) {
  TexturePool pool;
  const void* first = nullptr;
  {
    const auto a = pool.texture(queue, desc_of(16, 8));
    first = a->get_memory();
    // Held textures are never handed out twice.
    const auto b = pool.texture(queue, desc_of(16, 8));
    EXPECT_NE(b->get_memory(), first);
    EXPECT_EQ(pool.stats().leased_items, 2u);
  }
  EXPECT_EQ(pool.stats().idle_items, 2u);
  EXPECT_EQ(pool.stats().idle_bytes, 2u * 16 * 8 * 16);
  const auto again = pool.texture(queue, desc_of(16, 8));
  EXPECT_EQ(pool.stats().hits, 1u);
  // Another size, pixel format or memory flag is another item.
  const auto other_size = pool.texture(queue, desc_of(8, 16));
  const auto other_format = pool.texture(queue, desc_of(16, 8, TextureDesc::PixelFormat::half_float));
  auto flags = desc_of(16, 8);
  flags.mem_flags = TextureDesc::kDeviceOnly;
  const auto other_flags = pool.texture(queue, flags);
  EXPECT_EQ(pool.stats().hits, 1u);
  EXPECT_EQ(pool.stats().idle_items, 1u);  // the other 16x8 float32 item waits
  EXPECT_EQ(other_size->get_width(), 8u);
  EXPECT_EQ(other_format->get_pixel_format(), TextureDesc::PixelFormat::half_float);
  EXPECT_EQ(pool.stats().misses, 5u);
}

TEST_F(TexturePoolTest, CapacityReleasesTheLeastRecentlyUsedIdleItems) {
  TexturePool pool;
  pool.set_capacity(2 * 16 * 16 * 16);  // two 16x16 float textures
  const void* oldest = nullptr;
  const void* newest = nullptr;
  {
    auto a = pool.texture(queue, desc_of(16, 16));
    auto b = pool.texture(queue, desc_of(16, 16));
    auto c = pool.texture(queue, desc_of(16, 16));
    oldest = a->get_memory();
    newest = c->get_memory();
    a.reset();
    b.reset();
    c.reset();
  }
  const auto stats = pool.stats();
  EXPECT_EQ(stats.idle_items, 2u);
  EXPECT_EQ(stats.evictions, 1u);
  // The most recently returned comes back first; the first returned was released.
  const auto x = pool.texture(queue, desc_of(16, 16));
  const auto y = pool.texture(queue, desc_of(16, 16));
  EXPECT_EQ(x->get_memory(), newest);
  EXPECT_NE(y->get_memory(), oldest);
  pool.clear();
  EXPECT_EQ(pool.stats().idle_items, 0u);
}

TEST_F(TexturePoolTest, ZeroedLeasesAreClearedAndBuffersArePooled) {
  TexturePool pool;
  std::vector<float> ones(4 * 4 * 4, 1.0f);
  {
    const auto t = pool.texture(queue, desc_of(4, 4));
    Kernel fill(queue, "kernel_test_fill", nullptr, t, true, kTestProgram);
    fill.encode_handler = [](CommandEncoder& e) {
      e.set(math::float4{1.f, 1.f, 1.f, 1.f}, 1);
      return CommandEncoder::Size{};
    };
    fill.process();
    EXPECT_EQ(pixels_of(t), ones);
  }
  const auto cleared = pool.texture(queue, desc_of(4, 4), true);
  EXPECT_EQ(pool.stats().hits, 1u);
  EXPECT_EQ(pixels_of(cleared), std::vector<float>(ones.size(), 0.0f));

  const void* memory = nullptr;
  {
    const auto b = pool.buffer(queue, 1024);
    EXPECT_EQ(b->get_length(), 1024u);
    memory = b->get_memory();
  }
  EXPECT_EQ(pool.buffer(queue, 1024)->get_memory(), memory);
  EXPECT_NE(pool.buffer(queue, 2048)->get_memory(), memory);
}

// A launch keeps no reference to the textures it wrote: a lease returns when its holder lets go.
TEST_F(TexturePoolTest, LeasesWrittenByALaunchReturnWhenTheirHolderLetsGo) {
  TexturePool pool;
  Kernel fill(queue, "kernel_test_fill", nullptr, nullptr, true, kTestProgram);
  fill.encode_handler = [](CommandEncoder& e) {
    e.set(math::float4{1.f, 1.f, 1.f, 1.f}, 1);
    return CommandEncoder::Size{};
  };
  fill.process(nullptr, pool.texture(queue, desc_of(4, 4)));
  fill.set_destination(nullptr);
  EXPECT_EQ(pool.stats().leased_items, 0u);
  EXPECT_EQ(pool.stats().idle_items, 1u);
}

TEST_F(TexturePoolTest, LeasesOutliveThePool) {
  std::shared_ptr<TextureHolder> survivor;
  {
    TexturePool pool;
    survivor = pool.texture(queue, desc_of(4, 4));
  }
  EXPECT_EQ(pixels_of(survivor).size(), 4u * 4 * 4);
  survivor.reset();  // released with the lease, not returned to a dead pool
}

TEST_F(TexturePoolTest, ThreadsNeverShareALease) {
  TexturePool pool;
  std::vector<std::thread> threads;
  std::atomic<int> shared{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        const auto a = pool.texture(queue, desc_of(8, 8));
        const auto b = pool.texture(queue, desc_of(8, 8));
        if (a->get_memory() == b->get_memory()) ++shared;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared.load(), 0);
  EXPECT_EQ(pool.stats().leased_items, 0u);
  EXPECT_LE(pool.stats().idle_items, 16u);
}

// With device sharing an item returned on one queue serves another queue of the device, which
// first waits for the work the last holder queued; held items are still never shared.
TEST_F(TexturePoolTest, DeviceSharingServesEveryQueueOfTheDeviceInTurn) {
  TexturePool pool(TexturePool::Sharing::device, 1u << 20);
  const void* other = gpu_device_cache::instance().get_default_command_queue();
  ASSERT_NE(other, queue);
  std::vector<float> picture(64 * 64 * 4);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<float>(i % 97) / 97.0f;
  const auto source = texture(queue, 64, 64, picture.data());
  const void* memory = nullptr;
  {
    const auto held = pool.texture(queue, desc_of(64, 64));
    EXPECT_NE(pool.texture(other, desc_of(64, 64))->get_memory(), held->get_memory());
    memory = held->get_memory();
    PassKernel(queue, source, held, false).process();  // still queued when the lease returns
  }
  {
    const auto again = pool.texture(other, desc_of(64, 64));
    EXPECT_EQ(again->get_memory(), memory);
    const auto out = texture(other, 64, 64);
    PassKernel(other, again, out, true).process();
    EXPECT_EQ(pixels_of(out), picture);
  }
  EXPECT_EQ(pool.stats().hits, 1u);
  EXPECT_EQ(pool.stats().misses, 2u);
  pool.clear(other);  // the device's idle items, whichever queue returned them
  EXPECT_EQ(pool.stats().idle_items, 0u);
  gpu_device_cache::instance().return_command_queue(other);
}

// A launch that reads neighbours of the texture it writes goes through a scratch texture.
TEST_F(TexturePoolTest, InPlaceLaunchesThatReadNeighboursUseAScratchTexture) {
  constexpr int w = 64, h = 4;
  std::vector<float> ramp(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) ramp[(y * w + x) * 4 + c] = static_cast<float>(x);
  const auto t = texture(queue, w, h, ramp.data());
  const auto before = TexturePool::shared().stats();
  Kernel shift(queue, "kernel_test_shift_right", t, t, true, kTestProgram);
  shift.process();
  const auto pixels = pixels_of(t);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(pixels[(y * w + x) * 4], static_cast<float>(std::max(x - 1, 0))) << x;
  const auto after = TexturePool::shared().stats();
  EXPECT_EQ(after.hits + after.misses, before.hits + before.misses + 1);

  // A texture bound twice for reading, and written elsewhere, needs nothing.
  const auto out = texture(queue, w, h);
  Kernel apart(queue, "kernel_test_shift_right", t, out, true, kTestProgram);
  apart.process();
  EXPECT_EQ(TexturePool::shared().stats().hits + TexturePool::shared().stats().misses, after.hits + after.misses);
}

// Every pixel of a w x h ramp holds its column index.
std::vector<float> column_ramp(int w, int h) {
  std::vector<float> ramp(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) ramp[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<float>(x);
  return ramp;
}

std::uint64_t leases(const TexturePool::Stats& stats) { return stats.hits + stats.misses; }

// The kernel's own declaration marks what it writes: a written argument bound with plain set()
// is protected as set_output() would protect it.
TEST_F(TexturePoolTest, ArgumentsDeclaredWrittenAreOutputsWithoutSetOutput) {
  constexpr int w = 32, h = 2;
  const auto ramp = column_ramp(w, h);
  const auto t = texture(queue, w, h, ramp.data());
  const auto before = TexturePool::shared().stats();
  Function shift(queue, "kernel_test_shift_right", true, kTestProgram);
  shift.execute([&](CommandEncoder& e) {
    e.set(t, 0);
    e.set(t, 1);
    return CommandEncoder::Size{w, h, 1};
  });
  const auto pixels = pixels_of(t);
  for (int x = 0; x < w; ++x) ASSERT_EQ(pixels[x * 4], static_cast<float>(std::max(x - 1, 0))) << x;
  EXPECT_EQ(leases(TexturePool::shared().stats()), leases(before) + 1);
}

// A scratch texture starts as a copy of the output, so texels the launch does not write keep
// their content as they would in place; a launch that declares it writes every texel skips that copy.
TEST_F(TexturePoolTest, TexelsALaunchLeavesAloneKeepTheirContentInPlace) {
  constexpr int w = 32, h = 2;
  const auto ramp = column_ramp(w, h);
  const auto t = texture(queue, w, h, ramp.data());
  {
    // The next lease of this description (the scratch) holds -7 everywhere.
    const auto dirty = TexturePool::shared().texture(queue, t->get_desc());
    Kernel fill(queue, "kernel_test_fill", nullptr, dirty, true, kTestProgram);
    fill.encode_handler = [](CommandEncoder& e) {
      e.set(math::float4{-7.f, -7.f, -7.f, -7.f}, 1);
      return CommandEncoder::Size{};
    };
    fill.process();
  }
  Kernel half(queue, "kernel_test_shift_right_left_half", t, t, true, kTestProgram);
  EXPECT_FALSE(half.get_writes_every_texel());
  half.process();
  const auto pixels = pixels_of(t);
  for (int x = 0; x < w; ++x) {
    const float expected = x < w / 2 ? static_cast<float>(std::max(x - 1, 0)) : static_cast<float>(x);
    ASSERT_EQ(pixels[x * 4], expected) << x;
  }
}

TEST_F(TexturePoolTest, PointwiseKernelsRunInPlaceDirectly) {
  std::vector<float> zeros(8 * 8 * 4, 0.0f);
  const auto t = texture(queue, 8, 8, zeros.data());
  const auto before = TexturePool::shared().stats();
  Kernel add(queue, "kernel_test_add_one", t, t, true, kTestProgram);
  add.set_reads_own_texel_only(true);
  add.process();
  EXPECT_EQ(pixels_of(t), std::vector<float>(zeros.size(), 1.0f));
  const auto after = TexturePool::shared().stats();
  EXPECT_EQ(after.hits + after.misses, before.hits + before.misses);
  // The pass kernel copies its own texel.
  EXPECT_TRUE(PassKernel(queue, t, t, true).get_reads_own_texel_only());
}

}  // namespace
}  // namespace lumidrex
