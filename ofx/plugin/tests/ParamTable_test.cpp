// A page's parameter table on an instance: a misspelt name, a parameter of the table the page
// never reads and another page's parameter the instance lacks stop the instance from being
// made, with the page and the name in the support log; a sound page loads and reads its table.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PageFixture.h"

namespace lumidrex::ofx::test {
namespace {

class PlantedPage : public PageFixture {
 protected:
  std::filesystem::path bundle_path() const override { return PLANTED_BUNDLE; }
  void TearDown() override {
    ::unsetenv("PLANTED_FAULT");
    PageFixture::TearDown();
  }

  // The status of making an instance with the fault planted.
  OfxStatus make_with(const char* fault) {
    ::setenv("PLANTED_FAULT", fault, 1);
    auto instance = plugin_->create_instance(kOfxImageEffectContextFilter, {});
    return instance ? instance->create_status() : kOfxStatFailed;
  }
};

TEST_F(PlantedPage, ASoundTableLoads) {
  EXPECT_EQ(make_with(""), kOfxStatOK);
  const json context = described();
  EXPECT_EQ(param(context, "plantedGroup")["children"], json::array({"plantedAmount", "plantedMode"}));
}

TEST_F(PlantedPage, EachPlantedFaultStopsTheInstanceWithItsName) {
  const struct {
    const char* fault;
    std::string error;
  } cases[] = {
      {"misspelt_take", "PlantedPage: no parameter \"plantedMod\" in the page's table"},
      {"misspelt_fetch", "the instance has no parameter \"plantedAmout\""},
      {"misspelt_foreign", "PlantedPage: the instance has no parameter \"plantedAmout\""},
      {"unread", "PlantedPage: parameter \"plantedMode\" is neither read nor taken"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make_with(c.fault), kOfxStatFailed) << c.fault;
    EXPECT_EQ(logged_errors(std::string(plugin_->identifier()) + ": " + kOfxActionCreateInstance + ": " + c.error), 1u)
        << c.fault;
  }
}

}  // namespace
}  // namespace lumidrex::ofx::test
