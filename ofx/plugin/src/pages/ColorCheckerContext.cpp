#include "lumidrex/ofx/plugin/pages/ColorCheckerContext.h"

#include "lumidrex/ofx/plugin/pages/PageParams.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"
#include "lumidrex/state/OptionLists.h"

namespace lumidrex::ofx {

ColorCheckerContext::ColorCheckerContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                         std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  chart_ = fetch<OFX::ChoiceParam>("cc_Selector");
  enabled_ = fetch<OFX::BooleanParam>("cc_Enabled");
}

void ColorCheckerContext::describe(OFX::ImageEffectDescriptor& desc) {
  auto* page = define_page(desc, "cc_Group", "Color Checker Group",
                           {"Color Checker Generator", "Color Checker Generator", "Color Checker Generator"});
  const auto& c = default_state().color_checker;
  auto* chart = define_choice(desc, "cc_Selector", "CC Type", "CC Type", page, nullptr);
  chart->setEvaluateOnChange(true);
  chart->setAnimates(false);
  append_options(*chart, states::color_chart_options);
  define_switch(desc, page, "cc_Enabled", {"Enabled", "Enabled", "Enabled"}, c.enabled);
}

State ColorCheckerContext::update_state(State state, double time) {
  auto& c = state.color_checker;
  c.chart = 0;
  read_at(chart_, time, c.chart);
  read_current(enabled_, c.enabled);
  return state;
}

}  // namespace lumidrex::ofx
