/*
 * Launches kernels on an OpenCL queue and compares the pixels or bytes read back with values
 * worked out on the host. Function::execute takes a callback that sets the arguments and returns
 * the launch size. Kernel binds its destination itself and takes further arguments from
 * encode_handler, and PassKernel copies one texture to another. Failures arrive as
 * std::runtime_error, and several tests compare the exact text, so a reworded message breaks them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using test::pixels_of;
using test::texture;

constexpr const char* kTestProgram = "tests/gpu_test_kernels.cl";

class KernelLaunch : public test::QueueFixture {};

TEST_F(KernelLaunch, GlobalIdsReadBackExactly) {
  // Sizes that are no multiple of any work group, so the rounded-up items must stay out.
  for (const auto& [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{300, 1}}) {
    const auto destination = texture(queue, w, h);
    Kernel kernel(queue, "kernel_test_global_id", nullptr, destination, true, kTestProgram);
    kernel.process();
    const auto pixels = pixels_of(destination);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Four floats per pixel, rows packed without padding: at width 37, pixel (5, 2) starts at
        // (2 * 37 + 5) * 4 = 316.
        const float* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
        ASSERT_EQ(p[0], x);
        ASSERT_EQ(p[1], y);
        ASSERT_EQ(p[2], 0.0f);
        ASSERT_EQ(p[3], 1.0f);
      }
  }
}

TEST_F(KernelLaunch, EveryLaunchMustSetEveryArgument) {
  std::vector<float> a(8 * 4 * 4, 0.25f);
  const auto source = texture(queue, 8, 4, a.data()), destination = texture(queue, 8, 4);
  Function pass(queue, "kernel_lumidrex_pass", true, "");
  // A complete launch first, so the shared kernel object holds arguments from it.
  pass.execute([&](CommandEncoder& e) {
    e.set(source, 0);
    e.set(destination, 1);
    return CommandEncoder::Size{8, 4, 1};
  });
  // A later launch that leaves one out must not run on the stale argument.
  Function second(queue, "kernel_lumidrex_pass", true, "");
  // Were index 1 taken over from the first launch, the copy would land in destination again and
  // nothing would report the missing argument.
  EXPECT_THROW(second.execute([&](CommandEncoder& e) {
    e.set(source, 0);
    return CommandEncoder::Size{8, 4, 1};
  }),
               std::runtime_error);
}

TEST_F(KernelLaunch, AnImageReadAndWrittenInOneLaunchIsWrittenThroughAScratch) {
  std::vector<float> a(8 * 4 * 4);
  // Each of the 128 floats gets its own value, so a shifted or swapped pixel shows up.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i);
  const auto image = texture(queue, 8, 4, a.data()), other = texture(queue, 8, 4);
  Function pass(queue, "kernel_lumidrex_pass", true, "");
  // Hits plus misses counts the textures asked of the pool whether or not one could be reused, so
  // the result does not depend on what earlier tests left there.
  const auto leases = [] {
    const auto s = TexturePool::shared().stats();
    return s.hits + s.misses;
  };
  const auto before = leases();
  pass.execute([&](CommandEncoder& e) {
    e.set(image, 0);
    e.set(image, 1);
    return CommandEncoder::Size{8, 4, 1};
  });
  // The one extra lease is the scratch. The image is copied onto itself, so its contents must come
  // out unchanged.
  EXPECT_EQ(leases(), before + 1);
  EXPECT_EQ(pixels_of(image), a);
  // An argument set twice counts once, with its last value: no image is shared here.
  pass.execute([&](CommandEncoder& e) {
    // After the third call both indices hold other, and only the fourth makes them differ. A check
    // for shared images must therefore wait until the callback has returned, or it would lease a
    // scratch here for nothing.
    e.set(image, 1);
    e.set(other, 0);
    e.set(other, 1);
    e.set(image, 0);
    return CommandEncoder::Size{8, 4, 1};
  });
  EXPECT_EQ(leases(), before + 1);
  EXPECT_EQ(pixels_of(other), a);
}

TEST_F(KernelLaunch, PassKernelCopiesExactlyAndProcessRebinds) {
  std::vector<float> a(16 * 9 * 4), b(16 * 9 * 4, 0.0f);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i) * 0.5f;
  const auto ta = texture(queue, 16, 9, a.data()), tb = texture(queue, 16, 9, b.data());
  const auto tc = texture(queue, 16, 9), td = texture(queue, 16, 9);
  // Built on tc and td, so the getters and pixels below match only if process replaced both
  // textures.
  PassKernel pass(queue, tc, td, true, "");
  pass.process(ta, tb);
  EXPECT_EQ(pass.get_source(), ta);
  EXPECT_EQ(pass.get_destination(), tb);
  EXPECT_EQ(pixels_of(tb), a);
  EXPECT_EQ(pass.get_kernel_name(), "kernel_lumidrex_pass");
  EXPECT_GE(pass.get_max_work_group_size(), 1u);
}

TEST_F(KernelLaunch, HandlersArgumentsAndLaunchSize) {
  const auto destination = texture(queue, 8, 4);
  Kernel fill(queue, "kernel_test_fill", nullptr, destination, true, kTestProgram);
  fill.encode_handler = [](CommandEncoder& encoder) {
    // Index 0 is left to the Kernel, which binds the destination there; the handler adds only the
    // colour.
    encoder.set(math::float4{1.f, 2.f, 3.f, 4.f}, 1);
    return CommandEncoder::Size{1, 1, 1};  // ignored: the destination's size rules
  };
  fill.process();
  const auto pixels = pixels_of(destination);
  // Every pixel is visited, so a launch that took the handler's 1 x 1 x 1 size would fail at the
  // second one. Channels 0 and 3 differ in value, which also catches a reversed order.
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    ASSERT_EQ(pixels[i], 1.f);
    ASSERT_EQ(pixels[i + 3], 4.f);
  }

  // With no texture to take a size from and no encode_handler to return one, process has no launch
  // size and must throw.
  Kernel empty(queue, "kernel_test_fill", nullptr, nullptr, true, kTestProgram);
  try {
    empty.process();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "get_encoder_size must be defined for kernel: kernel_test_fill");
  }
}

// A limit bounds the groups of one function's launches; another function of the same kernel keeps
// the device's groups.
TEST_F(KernelLaunch, AWorkGroupLimitBoundsTheGroupsOfItsFunction) {
  const auto destination = texture(queue, 64, 16);
  Kernel limited(queue, "kernel_test_group_size", nullptr, destination, true, kTestProgram);
  Kernel free(queue, "kernel_test_group_size", nullptr, destination, true, kTestProgram);
  // Read before the limit is set on the other kernel, so that the later comparison shows it did
  // not change.
  const std::uint64_t device = free.get_max_work_group_size();
  limited.set_work_group_limit(4);
  // The minimum keeps the check valid on a device whose own maximum is below 4.
  EXPECT_EQ(limited.get_max_work_group_size(), std::min<std::uint64_t>(device, 4));
  EXPECT_EQ(free.get_max_work_group_size(), device);
  limited.process();
  for (const float items : pixels_of(destination)) ASSERT_LE(items, 4.0f);
}

TEST_F(KernelLaunch, MissingKernelFailsOnceThenAsANullKernel) {
  try {
    Function f(queue, "kernel_nope", true);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to create kernel for: kernel_nope");
  }
  // The failed lookup is remembered, so this constructor does not throw; the error comes only when
  // a texture is passed in a launch.
  Function again(queue, "kernel_nope", true);
  const auto t = texture(queue, 4, 4);
  try {
    again.execute([&](CommandEncoder& encoder) {
      encoder.set(t, 0);
      return CommandEncoder::Size{4, 4, 1};
    });
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to pass texture to null kernel kernel_nope");
  }
  // Another queue of the context shares its cache: the name is the same null kernel there.
  // The same name in another program is another kernel.
  const void* other = gpu_device_cache::instance().get_default_command_queue();
  // If the cache belonged to the queue, this constructor would throw as the first one did and the
  // test would end here.
  Function elsewhere(other, "kernel_nope", true);
  EXPECT_THROW(elsewhere.execute([&](CommandEncoder& encoder) {
    encoder.set(t, 0);
    return CommandEncoder::Size{4, 4, 1};
  }),
               std::runtime_error);
  gpu_device_cache::instance().return_command_queue(other);
  // The pass kernel is part of the default program but not of the test program, so the name alone
  // must not decide the lookup.
  EXPECT_THROW(Function(queue, "kernel_lumidrex_pass", true, kTestProgram), std::runtime_error);
  EXPECT_NO_THROW(Function(queue, "kernel_lumidrex_pass", true));
}

TEST_F(KernelLaunch, ArgumentsCrossWithTheirLayouts) {
  // Room for 32 floats, one per component of arguments 1 to 9: 3 + 1 + 3 + 16 + 2 + 3 + 1 + 1 + 2.
  auto out = MemoryHolder::Make(queue, std::uint64_t{32 * 4});
  Function f(queue, "kernel_test_args", true, kTestProgram);
  math::float4x4 m;
  // The first index runs fastest: i = 6 sets m(2, 1) to 106.
  for (int i = 0; i < 16; ++i) m(i % 4, i / 4) = static_cast<float>(100 + i);  // element i in storage order
  f.execute([&](CommandEncoder& e) {
    e.set(out, 0);
    e.set(math::float3{1.5f, 2.5f, 3.5f}, 1);
    e.set(true, 2);
    e.set(math::uint3{7, 8, 9}, 3);
    e.set(m, 4);
    e.set(math::float2{-1.f, -2.f}, 5);
    e.set(math::int3{-3, -4, -5}, 6);
    e.set('A', 7);
    e.set(std::int16_t{-300}, 8);
    e.set(math::bool2{true, false}, 9);
    return CommandEncoder::Size{1, 1, 1};
  });
  std::vector<std::uint8_t> bytes;
  // get_bytes returns an error, so false means success.
  ASSERT_FALSE(out->get_bytes(bytes));
  const auto* v = reinterpret_cast<const float*>(bytes.data());
  const std::vector<float> got(v, v + 32);
  // Same order as the argument indices, with every type turned into float: true arrives as 1, 'A'
  // as 65.
  std::vector<float> expected = {1.5f, 2.5f, 3.5f, 1.f, 7.f, 8.f, 9.f};
  for (int i = 0; i < 16; ++i) expected.push_back(static_cast<float>(100 + i));
  for (float x : {-1.f, -2.f, -3.f, -4.f, -5.f, 65.f, -300.f, 1.f, 0.f}) expected.push_back(x);
  EXPECT_EQ(got, expected);

  try {
    f.execute([&](CommandEncoder& e) {
      // A null pointer has a text of its own, which speaks of a memory object and carries no error
      // code, so it can be compared whole.
      e.set(nullptr, 4, 1);
      return CommandEncoder::Size{1, 1, 1};
    });
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to pass to kernel kernel_test_args the memory object at index: 1");
  }
  try {
    f.execute([&](CommandEncoder& e) {
      e.set(1.0f, 1);  // 4 bytes for a float3
      return CommandEncoder::Size{1, 1, 1};
    });
    FAIL();
  } catch (const std::runtime_error& e) {
    // rfind from position 0 matches only at the start. The digits after the minus sign are left
    // open, as the driver chooses the code.
    EXPECT_EQ(std::string(e.what()).rfind("Unable to pass to kernel kernel_test_args bytes at index: 1, error code: -", 0),
              0u);
  }
}

// Four threads share one queue and so one kernel object; each launch must run with its own arguments.
TEST_F(KernelLaunch, FourThreadsOnOneQueue) {
  constexpr int kThreads = 4, kRounds = 40;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; the other captures outlive the
    // threads thanks to the join below.
    threads.emplace_back([&, t] {
      const auto destination = texture(queue, 33, 17);
      // Even threads pass true and odd ones false, so both kinds of launch meet on the queue.
      Kernel fill(queue, "kernel_test_fill", nullptr, destination, t % 2 == 0, kTestProgram);
      for (int round = 0; round < kRounds; ++round) {
        // Rounds stay below 1000, so no two threads write the same value: thread 2 in round 5
        // writes 2005. A pixel with another thread's argument is therefore noticed.
        const float value = static_cast<float>(t * 1000 + round);
        fill.encode_handler = [value](CommandEncoder& e) {
          e.set(math::float4{value, value, value, value}, 1);
          return CommandEncoder::Size{};
        };
        fill.process();
        std::vector<float> pixels;
        // Failures are counted, not asserted, since an ASSERT here would only leave this thread's
        // lambda.
        if (destination->get_bytes(pixels)) ++wrong;
        for (float p : pixels)
          if (p != value) {
            ++wrong;
            break;
          }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace lumidrex
