// The grain canvas cache: exclusive leases shared across queues and a bounded idle store; eight
// threads rendering film and scan grain at once, each as it would alone; the shared timers.

#include "lumidrex/framework/effects/GrainCanvasCache.h"

#include <thread>

#include "FilmKernelFixture.h"
#include "lumidrex/framework/effects/FilmGrain.h"
#include "lumidrex/framework/effects/ScanGrain.h"

namespace lumidrex {
namespace {

using test::Image;

class GrainCanvasCacheTest : public test::FilmKernelTest {
 protected:
  static TextureDesc canvas(std::uint64_t width, std::uint64_t height) {
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.pixel_format = TextureDesc::PixelFormat::half_float;
    desc.mem_flags = TextureDesc::kDeviceOnly;
    return desc;
  }
};

TEST_F(GrainCanvasCacheTest, LeasesAreExclusiveAndServeEveryQueueOfTheDevice) {
  GrainCanvasCache cache;
  const void* other = gpu_device_cache::instance().get_default_command_queue();
  ASSERT_NE(other, queue);
  const void* memory = nullptr;
  {
    const auto first = cache.texture(queue, canvas(64, 32));
    const auto second = cache.texture(queue, canvas(64, 32));
    EXPECT_NE(first->get_memory(), second->get_memory());
    EXPECT_EQ(first->get_width(), 64u);
    EXPECT_EQ(first->get_pixel_format(), TextureDesc::PixelFormat::half_float);
    memory = first->get_memory();
    EXPECT_EQ(cache.stats().leased_items, 2u);
  }
  EXPECT_EQ(cache.stats().idle_items, 2u);
  EXPECT_EQ(cache.stats().idle_bytes, 2u * 64 * 32 * 4 * 2);
  {
    // Another queue of the same device takes an idle texture (it waits on the device for the last holder's work).
    const auto again = cache.texture(other, canvas(64, 32));
    EXPECT_EQ(again->get_memory(), memory);  // the most recently returned
    const auto another_size = cache.texture(other, canvas(32, 32));
    EXPECT_EQ(cache.stats().hits, 1u);
    EXPECT_EQ(cache.stats().misses, 3u);
  }
  gpu_device_cache::instance().return_command_queue(other);
  cache.clear();
  EXPECT_EQ(cache.stats().idle_items, 0u);
  EXPECT_EQ(cache.stats().idle_bytes, 0u);
}

TEST_F(GrainCanvasCacheTest, IdleTexturesBeyondTheCapacityLeaveOldestFirst) {
  GrainCanvasCache cache;
  const std::uint64_t one = 64 * 32 * 4 * 2;
  cache.set_capacity(one);
  {
    const auto a = cache.texture(queue, canvas(64, 32));
    const auto b = cache.texture(queue, canvas(64, 32));
  }
  EXPECT_EQ(cache.stats().idle_items, 1u);
  EXPECT_EQ(cache.stats().evictions, 1u);
  cache.set_capacity(0);
  EXPECT_EQ(cache.stats().idle_items, 0u);
  EXPECT_EQ(cache.stats().evictions, 2u);
}

// Each thread renders on a queue of its own with a seeded timer, film grain on even threads and
// scan grain on odd ones, all film threads asking the cache for one canvas size at once; each
// result must equal the same renders run alone.
TEST_F(GrainCanvasCacheTest, EightThreadsRenderAsTheyWouldAlone) {
  constexpr int kThreads = 8, kFrames = 5, kWidth = 96, kHeight = 64;
  State state;
  state.grain_options.canvas_size = {2.0f * kWidth, 2.0f * kHeight};  // e = 2
  const Image frame = test::ramp_image(kWidth, kHeight);
  const auto render = [&](const void* on, int index) {
    std::unique_ptr<FilmKernel> kernel;
    const auto timer = std::make_shared<GrainTimer>(static_cast<std::uint32_t>(index));
    if (index % 2 == 0) {
      auto film = std::make_unique<FilmGrainKernel>(on, state, nullptr, nullptr, false);
      film->set_timer(timer);
      kernel = std::move(film);
    } else {
      auto scan = std::make_unique<ScanGrainKernel>(on, state, nullptr, nullptr, false);
      scan->set_timer(timer);
      kernel = std::move(scan);
    }
    std::vector<std::vector<float>> out;
    for (int i = 0; i < kFrames; ++i) {
      const auto destination = test::texture(on, kWidth, kHeight);
      kernel->process(test::texture(on, kWidth, kHeight, frame.pixels.data()), destination);
      out.push_back(test::pixels_of(destination));
    }
    return out;
  };

  std::vector<std::vector<std::vector<float>>> together(kThreads);
  std::vector<const void*> queues;
  for (int i = 0; i < kThreads; ++i) queues.push_back(gpu_device_cache::instance().get_default_command_queue());
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { together[i] = render(queues[i], i); });
  for (auto& thread : threads) thread.join();
  for (const void* q : queues) gpu_device_cache::instance().return_command_queue(q);

  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(together[i], render(queue, i)) << "thread " << i;
}

// The process-wide timer sources take draws from many threads at once.
TEST(GrainTimers, SharedSourcesServeManyThreads) {
  std::vector<std::thread> threads;
  std::vector<int> outside(8, 0);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      const auto& timer = i % 2 == 0 ? FilmGrainGenerator::shared_timer() : ScanGrainKernel::shared_timer();
      for (int n = 0; n < 2000; ++n) {
        const float t = timer->next();
        outside[i] += t < 0.0f || t > 1.0f;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(outside, std::vector<int>(8, 0));
  GrainTimer a(5), b(5);
  for (int n = 0; n < 100; ++n) EXPECT_EQ(a.next(), b.next());
}

}  // namespace
}  // namespace lumidrex
