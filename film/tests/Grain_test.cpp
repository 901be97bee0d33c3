// What the film grain and the scan grain share: seeded and shared timers, in-place runs, no
// pre-blur without a radius, and eight threads rendering at once.

#include <thread>

#include "FilmKernelFixture.h"
#include "lumidrex/film/effects/FilmGrain.h"
#include "lumidrex/film/effects/ScanGrain.h"

namespace lumidrex {
namespace {

using test::Image;

// One of the two grain kernels, built on a queue with its timer source (waiting for each launch
// unless told otherwise).
struct Grain {
  const char* name;
  std::unique_ptr<FilmKernel> (*make)(const void* queue, const State& state, std::shared_ptr<GrainTimer> timer,
                                      bool wait);
};

template <class K>
std::unique_ptr<FilmKernel> make_grain(const void* queue, const State& state, std::shared_ptr<GrainTimer> timer,
                                       bool wait = true) {
  auto kernel = std::make_unique<K>(queue, state, nullptr, nullptr, wait);
  kernel->set_timer(timer);
  return kernel;
}

const Grain kGrains[] = {{"film grain", make_grain<FilmGrainKernel>}, {"scan grain", make_grain<ScanGrainKernel>}};

std::shared_ptr<GrainTimer> seeded(std::uint32_t seed) { return std::make_shared<GrainTimer>(seed); }

class GrainTest : public test::FilmKernelTest {
 protected:
  // A look whose reference canvas is the frame's size (e = 1): both pre-blurs run.
  static State look(int width, int height, int resolution_type = 0) {
    State state;
    state.grain_options.canvas_size = {static_cast<float>(width), static_cast<float>(height)};
    state.grain_options.resolution_type = resolution_type;
    return state;
  }
};

TEST_F(GrainTest, SeededRunsAreBitIdenticalAndTheSharedTimerChangesEveryRun) {
  const Image frame = test::ramp_image(43, 30);
  for (const auto& grain : kGrains) {
    const Image first = run(*grain.make(queue, look(43, 30), seeded(21), true), frame);
    EXPECT_EQ(run(*grain.make(queue, look(43, 30), seeded(21), true), frame).pixels, first.pixels) << grain.name;
    EXPECT_NE(run(*grain.make(queue, look(43, 30), seeded(22), true), frame).pixels, first.pixels) << grain.name;
  }
  const auto film = make_grain<FilmGrainKernel>(queue, look(43, 30), FilmGrainGenerator::shared_timer());
  EXPECT_NE(run(*film, frame).pixels, run(*film, frame).pixels);
  const auto scan = make_grain<ScanGrainKernel>(queue, look(43, 30), ScanGrainKernel::shared_timer());
  EXPECT_NE(run(*scan, frame).pixels, run(*scan, frame).pixels);
}

// With both pre-blurs (negative stock: optical resolution of radius 1.32 for the film grain,
// positive: the fast blur); the film grain reads the source before an in-place blur overwrites
// it. 43 pixels: the last run of eight reaches past the edge.
TEST_F(GrainTest, InPlaceRunsEqualRunsIntoAnotherTexture) {
  const Image frame = test::ramp_image(43, 30);
  for (const auto& grain : kGrains) {
    for (const int type : {0, 1}) {
      const Image apart = run(*grain.make(queue, look(43, 30, type), seeded(12), true), frame);
      const auto texture = upload(frame);
      grain.make(queue, look(43, 30, type), seeded(12), true)->process(texture, texture);
      EXPECT_EQ(download(texture).pixels, apart.pixels) << grain.name << " " << type;
    }
  }
}

// A radius of 0 (a resolution factor beyond its range) runs no pre-blur: the overlay reads the
// source, never what the destination held before.
TEST_F(GrainTest, WithoutPreBlurTheDestinationsEarlierContentTakesNoPart) {
  State state = look(40, 30);
  state.grain_options.resolution_factor.value = 110.0f;
  for (const auto& grain : kGrains) {
    std::vector<std::vector<float>> out;
    for (const float earlier : {0.0f, 7.0f}) {
      const auto destination = upload(test::constant_image(40, 30, earlier, earlier, earlier, earlier));
      grain.make(queue, state, seeded(3), true)->process(upload(test::ramp_image(40, 30)), destination);
      out.push_back(download(destination).pixels);
    }
    EXPECT_EQ(out[0], out[1]) << grain.name;
  }
}

// Each thread renders on a queue of its own with a seeded timer and without waiting, film grain
// on even threads and scan grain on odd ones; each result must equal the same renders run alone.
TEST_F(GrainTest, EightThreadsRenderAsTheyWouldAlone) {
  constexpr int kThreads = 8, kFrames = 5, kWidth = 96, kHeight = 64;
  State state;
  state.grain_options.canvas_size = {2.0f * kWidth, 2.0f * kHeight};  // e = 2
  const Image frame = test::ramp_image(kWidth, kHeight);
  const auto render = [&](const void* on, int index) {
    const auto kernel = kGrains[index % 2].make(on, state, seeded(static_cast<std::uint32_t>(index)), false);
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
  const float after_five = a.next();
  a.seed(9);
  b.seed(9);
  for (int n = 0; n < 100; ++n) EXPECT_EQ(a.next(), b.next());
  EXPECT_NE(GrainTimer(9).next(), after_five);
}

}  // namespace
}  // namespace lumidrex
