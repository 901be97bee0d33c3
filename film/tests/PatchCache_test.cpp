/*
 * Checks two caches: one reuses a decoded texture while queue, image and index stay the same, the
 * other ties a frozen slot to the first index and the first drawn record it was given. The texture
 * tests take the fixture's OpenCL queue and images of the repository's dust bundle, and tell a hit
 * from a new decode by pointer identity and size(). The parameter test needs no device: it offers
 * a different index or record on later calls and looks at which one comes back.
 */
#include "lumidrex/film/damage/PatchCache.h"

#include "FilmKernelFixture.h"
#include "lumidrex/core/Hash.h"
#include "lumidrex/film/damage/ClearPatchCache.h"
#include "lumidrex/film/damage/PatchRepository.h"
#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex {
namespace {

using Image = std::shared_ptr<const states::PatchImage>;

class PatchCacheTest : public test::FilmKernelTest {
 protected:
  // Takes the first size class, so the dust bundle must have at least one. The class is shuffled,
  // so tests may rely on getting the same object for the same index, but not on which picture it
  // is.
  static Image dust_image(std::uint64_t index) {
    const auto& bundle = find_by_id(patch_repository(), fnv1a64("dust"));
    return bundle->get_image(bundle->get_sizes().front(), index);
  }
};

TEST_F(PatchCacheTest, DecodesOncePerQueueImageAndIndexUntilCleared) {
  impl::patch_cache cache;
  const Image image = dust_image(3);
  const auto first = cache.texture_for(queue, image, 3);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->get_width(), image->width);
  EXPECT_EQ(first->get_height(), image->height);
  EXPECT_EQ(cache.texture_for(queue, image, 3), first);
  const auto other_index = cache.texture_for(queue, image, 4);
  EXPECT_NE(other_index, first) << "another index is another entry";
  EXPECT_EQ(cache.size(), 2u);

  // Cleared: the next request decodes again; the held texture stays usable.
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  const auto again = cache.texture_for(queue, image, 3);
  // first is still held here, so its address cannot be reused and differing pointers do prove a
  // new texture.
  EXPECT_NE(again, first);
  EXPECT_EQ(test::pixels_of(again), test::pixels_of(first));
}

// An entry keeps its queue retained: a released queue's handle cannot come back as another
// queue's and find textures made for the first one.
TEST_F(PatchCacheTest, EntriesKeepTheirQueueUntilCleared) {
  // A queue of the test's own, so that the reference counts below move only with this cache.
  cl_command_queue own = another_queue();
  ASSERT_NE(own, nullptr);

  impl::patch_cache cache;
  const cl_uint alone = reference_count(own);
  // The returned texture is dropped at the end of the statement; the reference that remains is the
  // entry's.
  ASSERT_TRUE(cache.texture_for(own, dust_image(5), 5));
  EXPECT_EQ(reference_count(own), alone + 1) << "the entry holds the queue";
  ASSERT_TRUE(cache.texture_for(own, dust_image(5), 5));
  EXPECT_EQ(reference_count(own), alone + 1) << "a hit takes no further hold";
  cache.clear();
  EXPECT_EQ(reference_count(own), alone) << "cleared entries let the queue go";
  clReleaseCommandQueue(own);
}

TEST_F(PatchCacheTest, WhatDoesNotDecodeGivesNoTextureAndIsNotKept) {
  impl::patch_cache cache;
  // Works on a copy, as the repository's image is const and shared.
  auto broken = std::make_shared<states::PatchImage>(*dust_image(0));
  // 40 bytes still cover the signature and the whole header chunk, 33 bytes together, so only the
  // pixel data is lost.
  broken->bytes.resize(40);  // a cut PNG
  auto empty = std::make_shared<states::PatchImage>();
  for (const Image& image : {Image{}, Image{empty}, Image{broken}}) EXPECT_FALSE(cache.texture_for(queue, image, 0));
  EXPECT_EQ(cache.size(), 0u);
}

TEST(PatchCacheInstanceTest, OneProcessWideCacheWhichThePageEmpties) {
  EXPECT_EQ(patch_cache_instance(), patch_cache_instance());
  EXPECT_EQ(patch_params_cache_instance(), patch_params_cache_instance());
  clear_patch_cache();
  EXPECT_EQ(patch_cache_instance()->size(), 0u);
}

// Keys are exact: inputs whose weighted key sums would coincide (scale 100 and size balance 0,
// scale 0 and size balance 1: 100 x 10 = 1 x 1000) keep apart; values truncate to whole numbers.
TEST(PatchParamsCacheTest, FrozenSlotsKeepTheirFirstIndexAndRecord) {
  impl::patch_params_cache cache;
  states::PatchState dust;
  dust.id = "dust";
  dust.scale.value = 50.0f;
  EXPECT_EQ(cache.index_for(7, dust, 0), 7u);
  EXPECT_EQ(cache.index_for(9, dust, 0), 7u);
  EXPECT_EQ(cache.index_for(9, dust, 1), 9u) << "another slot";

  states::PatchState same = dust;
  // 50.9 truncates to 50 and matches the entry; rounding to 51 would miss it.
  same.scale.value = 50.9f;
  same.amount.value = 100.0f;
  same.opacity.value = 3.0f;
  EXPECT_EQ(cache.index_for(11, same, 0), 7u) << "truncated scale, amount and opacity left out";

  states::PatchState a = dust, b = dust;
  a.scale.value = 100.0f;
  a.size_balance.value = 0.0f;
  b.scale.value = 0.0f;
  b.size_balance.value = 1.0f;
  // Every call brings an unused index, so getting it back proves a miss; if the keys of a and b
  // coincided, b would return 1.
  EXPECT_EQ(cache.index_for(1, a, 0), 1u);
  EXPECT_EQ(cache.index_for(2, b, 0), 2u);
  states::PatchState hairs = dust;
  hairs.id = "hairs";
  EXPECT_EQ(cache.index_for(3, hairs, 0), 3u);

  patch_params_t drawn{};
  drawn.angle = 0.5f;
  drawn.inverse = 1;
  EXPECT_EQ(cache.params_for(drawn, dust, 2).angle, 0.5f);
  patch_params_t later{};
  later.angle = -1.0f;
  // same has the key of dust, so the record stored first comes back whole: inverse is 1 although
  // later carries 0.
  const patch_params_t kept = cache.params_for(later, same, 2);
  EXPECT_EQ(kept.angle, 0.5f);
  EXPECT_EQ(kept.inverse, 1u);
  EXPECT_EQ(cache.params_for(later, dust, 3).angle, -1.0f);
  // Slot 2 again, but scale 100 instead of 50 makes another key, so later is stored and returned.
  EXPECT_EQ(cache.params_for(later, a, 2).angle, -1.0f);
}

}  // namespace
}  // namespace lumidrex
