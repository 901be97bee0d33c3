// The plug-in's start-up: the factory that registration makes opens the container with its
// three profile storages.
#include <gtest/gtest.h>

#include "lumidrex/core/User.h"
#include "lumidrex/ofx/plugin/Factory.h"

namespace lumidrex::ofx::EmulsionFx::v7 {
namespace {

TEST(Registration, TheFactoryContainerHoldsItsThreeStorages) {
  OFX::PluginFactoryArray ids;
  register_emulsion_fx(ids);
  ASSERT_EQ(ids.size(), 1u);
  const auto* factory = dynamic_cast<const Factory*>(ids.front());
  ASSERT_NE(factory, nullptr);
  const auto& user = factory->user();
  ASSERT_TRUE(user);
  EXPECT_TRUE(user->get_camera_storage());
  EXPECT_TRUE(user->get_film_storage());
  EXPECT_TRUE(user->get_print_storage());
}

}  // namespace
}  // namespace lumidrex::ofx::EmulsionFx::v7
