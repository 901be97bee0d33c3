/*
 * Declares a chart choice and a switch and reads them into state.color_checker. The page keeps no
 * handles and handles no edits itself, so update_state is its one way into the state.
 */
#include "lumidrex/ofx/plugin/pages/ColorCheckerContext.h"

namespace lumidrex::ofx {
namespace {

using states::ColorChecker;

void checker_params(ParamTable<ColorChecker>& t) {
  const ColorChecker& d = t.defaults();
  t.page("cc_Group", "Color Checker Group", Labels::of("Color Checker Generator"));
  t.choice("cc_Selector", "CC Type", "CC Type", &ColorChecker::chart)
      .default_value(0)
      .evaluate_on_change(true)
      .animates(false)
      .options(states::color_chart_options);
  // Read at its current value, not at the time passed to update_state.
  t.toggle("cc_Enabled", Labels::of("Enabled"), &ColorChecker::enabled, d.enabled).current();
}

}  // namespace

ColorCheckerContext::ColorCheckerContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                         std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "ColorCheckerContext", default_state().color_checker, checker_params) {}

void ColorCheckerContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State ColorCheckerContext::update_state(State state, double time) {
  // Starts from the first chart, so a read that leaves the field alone cannot keep the chart of
  // the incoming state.
  state.color_checker.chart = 0;
  params_.read(state.color_checker, time);
  return state;
}

}  // namespace lumidrex::ofx
