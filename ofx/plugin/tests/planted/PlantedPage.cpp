// A test build of EmulsionFx whose only page has a parameter table and, as the environment
// variable PLANTED_FAULT says when an instance is made, one planted fault: "misspelt_take"
// asks the table for a name it lacks, "misspelt_fetch" fetches a name the instance lacks,
// "misspelt_foreign" reads another page's parameter under a name the instance lacks, and
// "unread" leaves a declared parameter unread. Without the variable the page is sound.

#include <cstdlib>
#include <memory>
#include <string>

#include "lumidrex/ofx/plugin/EffectContext.h"
#include "lumidrex/ofx/plugin/Factory.h"
#include "lumidrex/ofx/plugin/PageSlots.h"
#include "lumidrex/ofx/plugin/pages/ParamTable.h"

namespace {

using lumidrex::State;
using lumidrex::ofx::EffectContext;
using lumidrex::ofx::Labels;
using lumidrex::ofx::PageArgs;
using lumidrex::ofx::ParamTable;
using lumidrex::ofx::ParamType;

std::string planted_fault() {
  const char* fault = std::getenv("PLANTED_FAULT");
  return fault ? fault : "";
}

class PlantedPage : public EffectContext {
 public:
  explicit PlantedPage(const PageArgs& args)
      : EffectContext(args.tool_mask, args.default_on_mask, args.user, args.instance),
        fault_(instance() ? planted_fault() : ""),
        params_(*this, "PlantedPage", default_state().grain_options, [this](auto& t) { planted_params(t); }) {
    if (fault_ != "unread") mode_ = params_.take<OFX::ChoiceParam>(fault_ == "misspelt_take" ? "plantedMod" : "plantedMode");
    if (fault_ == "misspelt_fetch") (void)fetch<OFX::DoubleParam>("plantedAmout");
  }

  void describe(OFX::ImageEffectDescriptor& desc) override { params_.describe(desc); }

 private:
  void planted_params(ParamTable<lumidrex::states::Grain>& t) const {
    t.page("plantedGroup", "Planted", Labels::of("Planted"));
    t.slider("plantedAmount", "Amount", "Amount", &lumidrex::states::Grain::amount, 1.0);
    t.choice("plantedMode", "Mode", "Mode", {}).labelled_options({{"One", "One"}, {"Two", "Two"}});
    if (fault_ == "misspelt_foreign") t.foreign("plantedAmout", ParamType::double_slider);
  }

  std::string fault_;
  ParamTable<lumidrex::states::Grain> params_;
  OFX::ChoiceParam* mode_ = nullptr;
};

}  // namespace

namespace OFX::Plugin {

void getPluginIDs(OFX::PluginFactoryArray& ids) {
  using lumidrex::ofx::Page;
  for (std::size_t page = 0; page < lumidrex::ofx::page_count; ++page)
    lumidrex::ofx::set_page_maker(static_cast<Page>(page), {});
  lumidrex::ofx::set_page_maker(Page::grain, [](const PageArgs& args) { return std::make_shared<PlantedPage>(args); });
  lumidrex::ofx::EmulsionFx::v7::register_emulsion_fx(ids);
}

}  // namespace OFX::Plugin
