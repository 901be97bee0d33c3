/*
 * Tests how a filter routes textures through its chain of items: which texture each item reads and
 * writes, how many work textures the pool hands out, and when a final copy is needed. The stamp
 * kernels leave their evidence in the pixels: red spells out the digits in the order they ran, and
 * alpha counts the copies, as the sources start with alpha 0. The pointers noted by each stamp and
 * the pool's counters show the rest of the route. The last tests cover returning textures to the
 * pool, enabling and finding items, and filter names.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lumidrex/film/processor/Filter.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/testing/ProgramFixture.h"

namespace lumidrex {
namespace {

using test::pixels_of;
using test::texture;

// kernel_lumidrex_pass of this program adds 1 to alpha; kernel_test_stamp appends a digit to red.
constexpr const char* kProgram = "tests/pipeline_test_kernels.cl";

// A kernel that appends its digit to red and notes what it read and wrote.
class StampKernel : public Kernel {
 public:
  StampKernel(const void* queue, float digit)
      : Kernel(queue, "kernel_test_stamp", nullptr, nullptr, true, kProgram), digit_(digit) {
    // The in-place runs need this to be true of the kernel: there a stamp reads and writes one
    // texture, so a texel must depend on no neighbour that may already be overwritten.
    set_reads_own_texel_only(true);
  }
  void setup(CommandEncoder& encoder) override { encoder.set(digit_, 2); }
  void process() override {
    // Noted before the base class runs, while the textures are set: a chain clears them from its
    // items once it has run. The pointers are raw and own nothing. One entry is added per run, so
    // index 1 is the second run.
    read.push_back(get_source().get());
    wrote.push_back(get_destination().get());
    Kernel::process();
  }

  std::vector<const TextureHolder*> read;
  std::vector<const TextureHolder*> wrote;

 private:
  float digit_;
};

class NamedFilter : public Filter {
 public:
  using Filter::Filter;
  void rename(const std::string& name) { set_name(name); }
};

// Work textures taken from the pool during f().
template <class F>
std::uint64_t leases_during(F&& f) {
  const auto before = TexturePool::shared().stats();
  f();
  const auto after = TexturePool::shared().stats();
  // Hits and misses are added up because a lease counts the same whether the pool reused a texture
  // or had to make one; the result does not depend on what earlier tests left in the pool.
  return (after.hits + after.misses) - (before.hits + before.misses);
}

class FilterTest : public test::QueueFixture {
 protected:
  // w x h filled with (red, 0, 0, 0).
  std::shared_ptr<TextureHolder> filled(std::uint64_t w, std::uint64_t h, float red = 0.f) const {
    // Four floats per pixel. Alpha stays 0, so that after a run it equals the number of copies.
    std::vector<float> data(w * h * 4, 0.f);
    for (std::size_t i = 0; i < data.size(); i += 4) data[i] = red;
    return texture(queue, w, h, data.data());
  }
  std::vector<std::shared_ptr<StampKernel>> stamps(int count) const {
    std::vector<std::shared_ptr<StampKernel>> out;
    // Digits start at 1, so kernels[i] stamps i + 1 and a stamp that ran on red 0 can be told from
    // one that did not run.
    for (int i = 1; i <= count; ++i) out.push_back(std::make_shared<StampKernel>(queue, static_cast<float>(i)));
    return out;
  }
  std::shared_ptr<Filter> chain(const std::vector<std::shared_ptr<StampKernel>>& kernels,
                                const std::shared_ptr<TextureHolder>& source,
                                const std::shared_ptr<TextureHolder>& destination) const {
    auto filter = std::make_shared<Filter>(queue, source, destination, true, kProgram);
    // Enabled, and not in place: each item gets a texture to write other than the one it reads,
    // unless process() is told to emplace.
    for (const auto& k : kernels) filter->add(k, true, false);
    return filter;
  }
  // Every pixel of t is (red, 0, 0, alpha).
  static void expect_all(const std::shared_ptr<TextureHolder>& t, float red, float alpha) {
    const auto p = pixels_of(t);
    for (std::size_t i = 0; i < p.size(); i += 4) {
      // A failed ASSERT leaves this helper at the first bad pixel, but the calling test goes on.
      ASSERT_FLOAT_EQ(p[i], red) << "pixel " << i / 4;
      ASSERT_FLOAT_EQ(p[i + 3], alpha) << "pixel " << i / 4;
    }
  }
};

TEST_F(FilterTest, WithoutItemsNothingRunsOrOneCopy) {
  const auto source = filled(8, 4, 5.f);
  // Source and destination are one texture, so there is nothing to copy: alpha stays 0.
  auto same = std::make_shared<Filter>(queue, source, source, true, kProgram);
  EXPECT_EQ(leases_during([&] { same->process(); }), 0u);
  expect_all(source, 5.f, 0.f);

  const auto destination = filled(8, 4);
  auto other = std::make_shared<Filter>(queue, source, destination, true, kProgram);
  EXPECT_EQ(leases_during([&] { other->process(); }), 0u);
  expect_all(destination, 5.f, 1.f);  // one copy

  // No source: nothing at all.
  const auto untouched = filled(8, 4, 9.f);
  // The stamp is enabled, yet without a source it must not run: red stays 9 and does not become
  // 91.
  auto empty = std::make_shared<Filter>(queue, nullptr, untouched, true, kProgram);
  empty->add(std::make_shared<StampKernel>(queue, 1.f), true, false);
  empty->process();
  expect_all(untouched, 9.f, 0.f);
}

// The chains of equal-sized textures: which work texture each stamp wrote, how many work
// textures were taken, the digits that reached the destination and the copies on the way.
TEST_F(FilterTest, ItemsAlternatePingAndPongAndTheLastWritesTheDestination) {
  struct Case {
    const char* what;
    std::vector<bool> enabled;
    float red;
    // A float because it is compared with alpha directly.
    float copies;
    std::uint64_t leases;
  };
  // With all three, red goes 0, 1, 12, 123 through ping and pong, and the last stamp writes the
  // destination. With the middle one disabled red goes 0, 1, 13, but stamp 3 writes a work texture
  // and a copy brings the result over. A work texture is leased even where no stamp writes one:
  // for the single item, and with all disabled.
  const std::vector<Case> cases = {
      {"all three", {true, true, true}, 123.f, 0.f, 2},
      {"middle disabled", {true, false, true}, 13.f, 1.f, 2},
      {"all disabled", {false, false, false}, 0.f, 1.f, 1},
      {"one item", {true}, 1.f, 0.f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto source = filled(8, 4);
    const auto destination = filled(8, 4, 7.f);
    const auto kernels = stamps(static_cast<int>(c.enabled.size()));
    auto filter = chain(kernels, source, destination);
    // Disabled after being added, so the items keep their places and digits: the second case ends
    // at 13, not 12.
    for (std::size_t i = 0; i < c.enabled.size(); ++i) filter->set_enabled(static_cast<int>(i), c.enabled[i]);
    EXPECT_EQ(leases_during([&] { filter->process(); }), c.leases);
    expect_all(destination, c.red, c.copies);

    std::vector<const TextureHolder*> wrote;
    for (std::size_t i = 0; i < kernels.size(); ++i) {
      ASSERT_EQ(kernels[i]->wrote.size(), c.enabled[i] ? 1u : 0u);
      if (c.enabled[i]) wrote.push_back(kernels[i]->wrote[0]);
    }
    // With all disabled no stamp has an entry, and the checks below would read from empty vectors.
    // In the remaining cases the first stamp is enabled.
    if (wrote.empty()) continue;
    EXPECT_EQ(kernels[0]->read[0], source.get());
    if (c.copies == 0.f) {
      EXPECT_EQ(wrote.back(), destination.get());
      // Dropped so that the loop below sees work textures alone.
      wrote.pop_back();
    }
    // The others wrote ping, then pong: work textures, neither source nor destination.
    for (std::size_t i = 0; i < wrote.size(); ++i) {
      EXPECT_NE(wrote[i], source.get());
      EXPECT_NE(wrote[i], destination.get());
      if (i > 0) {
        EXPECT_NE(wrote[i], wrote[i - 1]);
      }
    }
  }
}

TEST_F(FilterTest, ASmallerSourceSetsTheWorkSizeAndReachesTheDestinationByACopy) {
  const auto source = filled(4, 2, 0.f);
  const auto destination = filled(8, 4);
  const auto kernels = stamps(3);
  auto filter = chain(kernels, source, destination);
  // Work textures are 4 x 2, the source's size. The stamps write ping, pong, ping, and the one
  // copy scales the last to 8 x 4.
  EXPECT_EQ(leases_during([&] { filter->process(); }), 2u);
  expect_all(destination, 123.f, 1.f);
  EXPECT_EQ(kernels[0]->wrote[0], kernels[2]->wrote[0]);  // ping again: the source is unlike the destination
  EXPECT_NE(kernels[1]->wrote[0], kernels[0]->wrote[0]);
  EXPECT_EQ(kernels[2]->wrote[0]->get_width(), 4u);
  EXPECT_EQ(kernels[2]->wrote[0]->get_height(), 2u);

  // A larger source works at the destination's size.
  const auto large = filled(16, 8);
  const auto small_kernels = stamps(2);
  auto shrink = chain(small_kernels, large, destination);
  shrink->process();
  // Here the destination is the smaller one, so 16 x 8 is brought down to 8 x 4 by the first stamp
  // and the work goes on at that size. The result still arrives by a copy, hence alpha 1.
  EXPECT_EQ(small_kernels[0]->wrote[0]->get_width(), 8u);
  expect_all(destination, 12.f, 1.f);
}

TEST_F(FilterTest, EmplaceWritesTheDestinationThroughout) {
  const auto source = filled(8, 4);
  const auto destination = filled(8, 4, 7.f);
  const auto kernels = stamps(3);
  auto filter = chain(kernels, source, destination);
  // The third argument makes the whole run in place: the first stamp goes from source to
  // destination, the others read and write the destination, so no work texture is leased.
  EXPECT_EQ(leases_during([&] { filter->process(source, destination, true); }), 0u);
  expect_all(destination, 123.f, 0.f);
  EXPECT_EQ(kernels[0]->read[0], source.get());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(kernels[i]->wrote[0], destination.get());
  EXPECT_EQ(kernels[1]->read[0], destination.get());

  // With nothing enabled, one copy of the source.
  for (int i = 0; i < 3; ++i) filter->set_enabled(i, false);
  EXPECT_EQ(leases_during([&] { filter->process(source, destination, true); }), 0u);
  expect_all(destination, 0.f, 1.f);
}

// The shape of the film pipeline: two nested stages run in place on the outer chain's textures.
TEST_F(FilterTest, NestedStagesRunInPlaceOnOneWorkTexture) {
  const auto kernels = stamps(4);
  // The stages are built without textures; the outer chain hands them theirs during its run.
  auto first = std::make_shared<Filter>(queue, nullptr, nullptr, true, kProgram);
  first->add(kernels[0], true, true).add(kernels[1], true, true);
  auto second = std::make_shared<Filter>(queue, nullptr, nullptr, true, kProgram);
  second->add(kernels[2], true, true).add(kernels[3], true, true);
  auto outer = std::make_shared<Filter>(queue, nullptr, nullptr, true, kProgram);
  outer->add(first, true, true).add(second, true, true);

  const auto source = filled(8, 4);
  const auto destination = filled(8, 4);
  outer->set_source(source);
  outer->set_destination(destination);
  // One lease is enough for four stamps: the first stage goes from source to ping and stays on
  // ping, the second goes from ping to the destination and stays there.
  EXPECT_EQ(leases_during([&] { outer->process(); }), 1u);
  expect_all(destination, 1234.f, 0.f);
  const TextureHolder* ping = kernels[0]->wrote[0];
  EXPECT_EQ(kernels[0]->read[0], source.get());
  EXPECT_EQ(kernels[1]->wrote[0], ping);
  EXPECT_EQ(kernels[2]->read[0], ping);
  EXPECT_EQ(kernels[2]->wrote[0], destination.get());
  EXPECT_EQ(kernels[3]->wrote[0], destination.get());

  // A destination of another size: the second stage writes pong, and a copy follows.
  const auto larger = filled(16, 8);
  outer->set_destination(larger);
  EXPECT_EQ(leases_during([&] { outer->process(); }), 2u);
  expect_all(larger, 1234.f, 1.f);
  // Index 1 is the second run, as the stamps keep their notes from the first.
  EXPECT_NE(kernels[3]->wrote[1], larger.get());
}

TEST_F(FilterTest, WorkTexturesGoBackToThePoolAndANewChainTakesThemAgain) {
  const auto source = filled(8, 4);
  const auto destination = filled(8, 4);
  const auto frame = [&] {
    auto filter = chain(stamps(3), source, destination);
    filter->set_enabled(1, false);
    filter->process();
  };
  // The first frame may have to make its textures. The second must find both in the pool: two more
  // hits, no more misses, and as many textures on lease as before.
  frame();
  const auto before = TexturePool::shared().stats();
  frame();
  const auto after = TexturePool::shared().stats();
  EXPECT_EQ(after.misses, before.misses);
  EXPECT_EQ(after.hits, before.hits + 2);
  EXPECT_EQ(after.leased_items, before.leased_items);

  // A chain that is kept holds no texture of its run: its items give theirs back.
  const auto kept = chain(stamps(3), source, destination);
  kept->process();
  for (const auto& item : kept->items()) {
    EXPECT_EQ(item.kernel->get_source(), nullptr);
    EXPECT_EQ(item.kernel->get_destination(), nullptr);
  }
}

TEST_F(FilterTest, EnablingByIndexOrKernelAndLookingKernelsUp) {
  const auto kernels = stamps(3);
  auto filter = std::make_shared<Filter>(queue, nullptr, nullptr, true, kProgram);
  auto nested = std::make_shared<Filter>(queue, nullptr, nullptr, true, kProgram);
  // The two flags are enabled, then in place. kernels[2] is left out on purpose, for the lookups
  // that must fail.
  filter->add(kernels[0], true, false).add(nested, true, true).add(kernels[1], false, true);
  ASSERT_EQ(filter->items().size(), 3u);
  EXPECT_EQ(filter->items()[1].filter, nested);
  EXPECT_TRUE(filter->items()[1].emplace);
  EXPECT_FALSE(filter->items()[2].enabled);

  // Valid indices are 0 to 2; one step outside either end is refused with false.
  EXPECT_FALSE(filter->set_enabled(-1, true));
  EXPECT_FALSE(filter->set_enabled(3, true));
  EXPECT_EQ(filter->index_of(kernels[1]), 2);
  EXPECT_EQ(filter->index_of(kernels[2]), -1);
  EXPECT_EQ(filter->index_of(nullptr), -1);
  EXPECT_TRUE(filter->set_enabled(kernels[1], true));
  EXPECT_TRUE(filter->items()[2].enabled);
  EXPECT_FALSE(filter->set_enabled(kernels[2], true));
  EXPECT_TRUE(filter->set_enabled(1, false));
  EXPECT_FALSE(filter->items()[1].enabled);
}

TEST_F(FilterTest, UnnamedFiltersShareTheBaseTypeName) {
  auto plain = std::make_shared<Filter>(queue, nullptr, nullptr, true, kProgram);
  auto derived = std::make_shared<NamedFilter>(queue, nullptr, nullptr, true, kProgram);
  EXPECT_EQ(plain->name(), "lumidrex::Filter");
  // The default name does not follow the derived type; it changes only once a name is set.
  EXPECT_EQ(derived->name(), plain->name());
  derived->rename("Base Filter");
  EXPECT_EQ(derived->name(), "Base Filter");
  EXPECT_EQ(derived->shared_from_this(), derived);
  EXPECT_EQ(derived->get_library_path(), kProgram);
  EXPECT_TRUE(derived->get_wait_until_completed());
  EXPECT_EQ(derived->get_command_queue(), queue);
}

}  // namespace
}  // namespace lumidrex
