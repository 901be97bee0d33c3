// Eight threads rendering film and scan grain at once, each as it would alone, with the film
// grain's canvases shared across their queues; the shared timers under many threads.

#include <thread>

#include "FilmKernelFixture.h"
#include "lumidrex/framework/effects/FilmGrain.h"
#include "lumidrex/framework/effects/ScanGrain.h"

namespace lumidrex {
namespace {

using test::Image;

class GrainThreadsTest : public test::FilmKernelTest {};

// Each thread renders on a queue of its own with a seeded timer, film grain on even threads and
// scan grain on odd ones, all film threads asking the canvas pool for one size at once; each
// result must equal the same renders run alone.
TEST_F(GrainThreadsTest, EightThreadsRenderAsTheyWouldAlone) {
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

  const auto before = FilmGrainKernel::canvas_pool().stats();
  std::vector<std::vector<std::vector<float>>> together(kThreads);
  std::vector<const void*> queues;
  for (int i = 0; i < kThreads; ++i) queues.push_back(gpu_device_cache::instance().get_default_command_queue());
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { together[i] = render(queues[i], i); });
  for (auto& thread : threads) thread.join();
  for (const void* q : queues) gpu_device_cache::instance().return_command_queue(q);
  // Twenty canvas leases on four queues: at most one new canvas per film thread rendering at once.
  const auto after = FilmGrainKernel::canvas_pool().stats();
  EXPECT_EQ(after.hits + after.misses - before.hits - before.misses, 20u);
  EXPECT_LE(after.misses - before.misses, 4u);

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
