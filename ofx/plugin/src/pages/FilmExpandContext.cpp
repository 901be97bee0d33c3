/*
 * Declares the black and white point controls with a colour mode and reads them into state.expand.
 * The table does the copying in update_state, which then fixes the one value the page offers no
 * control for. disable turns the tool off on the host's side and in the state together.
 */
#include "lumidrex/ofx/plugin/pages/FilmExpandContext.h"

#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::Expand;

constexpr char enabled_name[] = "expandEnabled";

// The colour mode is read at its current value.
void expand_params(ParamTable<Expand>& t, const EffectContext& page) {
  const Expand& d = t.defaults();
  // The Blur page, which shares the name, is not part of the shipped build.
  t.page("blurGroup", "Expand", Labels::of("Expand"));
  t.slider("blackPoint", "Black Point", "Apply black point correction", &Expand::blacks, 1.0);
  t.slider("whitePoint", "White Point", "Apply white point correction", &Expand::whites, 1.0);
  // Bound to the mode inside the nested value record, while the points and the switch sit directly
  // in Expand. It cannot be animated, so its current value holds for every frame.
  t.choice("colorMode", "Color Mode", "Choose Expanding Color Mode", [](auto& e) -> auto& { return e.value.mode; })
      .default_value(0)
      .animates(false)
      .options(states::color_mode_options)
      .current();
  t.toggle(enabled_name, Labels::of("Enabled"), &Expand::enabled, page.enabled_default(tool::film_expand, d.enabled));
}

}  // namespace

FilmExpandContext::FilmExpandContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                     std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "FilmExpandContext", default_state().expand, [this](auto& t) { expand_params(t, *this); }) {
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
}

void FilmExpandContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State FilmExpandContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  // Turned off on the host as well, since update_state reads this switch again.
  switch_off(enabled_);
  state.expand.enabled = false;
  return state;
}

State FilmExpandContext::update_state(State state, double time) {
  params_.read(state.expand, time);
  // No parameter here sets the impact. It is forced to full after the read, so whatever the
  // incoming state carried is replaced.
  state.expand.value.impact = 1.0f;
  return state;
}

}  // namespace lumidrex::ofx
