/*
 * Checks the holder that passes the overscan mask on to its listeners. Publishing stores the
 * texture first and then calls the listeners in the order they were added, so each of them can
 * fetch the new mask from the holder.
 */
#include "lumidrex/film/OverscanMask.h"

#include <string>

#include "FilmKernelFixture.h"

namespace lumidrex {
namespace {

class OverscanMaskTest : public test::FilmKernelTest {};

TEST_F(OverscanMaskTest, ANeverSetMaskIsEmpty) {
  OverscanMask mask;
  EXPECT_EQ(mask.get_overscan_mask(), nullptr);
  EXPECT_TRUE(mask.get_listeners().empty());
}

TEST_F(OverscanMaskTest, ListenersRunInOrderAfterTheNewMaskIsStored) {
  OverscanMask mask;
  const auto first = test::texture(queue, 4, 4), second = test::texture(queue, 8, 8);
  std::string order;
  // Raw pointers are enough, as first and second keep both textures alive to the end of the test.
  std::vector<const TextureHolder*> seen;
  for (const char name : {'A', 'B', 'C'}) {
    // The letter is captured by value, since the loop variable is gone when the listeners run.
    mask.add_listener([&, name] {
      order += name;
      seen.push_back(mask.get_overscan_mask().get());
    });
  }
  mask.publish_overscan_mask(first);
  mask.publish_overscan_mask(second);
  EXPECT_EQ(order, "ABCABC");
  const std::vector<const TextureHolder*> expected = {first.get(), first.get(), first.get(),
                                                      second.get(), second.get(), second.get()};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(mask.get_listeners().size(), 3u);
}

TEST_F(OverscanMaskTest, PublishingWithoutListenersOnlyStoresAndTheStoredListenerIsReturned) {
  OverscanMask mask;
  const auto texture = test::texture(queue, 2, 2);
  mask.publish_overscan_mask(texture);
  EXPECT_EQ(mask.get_overscan_mask(), texture);
  int calls = 0;
  OverscanMask::Listener& stored = mask.add_listener([&] { ++calls; });
  stored();
  // The mask was published before the listener was added, so only the direct call counts.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(&stored, &mask.get_listeners().front());
  // An empty pointer takes the mask away: kernels then bind the 1x1 placeholder.
  mask.set_overscan_mask(nullptr);
  EXPECT_EQ(mask.get_overscan_mask(), nullptr);
}

}  // namespace
}  // namespace lumidrex
