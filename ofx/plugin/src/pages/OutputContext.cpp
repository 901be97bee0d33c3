/*
 * Gives the output page a single slider, bound to the opacity in the State's output part, and
 * reads it into the State for the requested time.
 */
#include "lumidrex/ofx/plugin/pages/OutputContext.h"

namespace lumidrex::ofx {
namespace {

using states::Output;

void output_params(ParamTable<Output>& t) {
  t.page("outputGroup", "Output Group", Labels::of("Output"));
  t.slider("outputImpact", "Total Impact", "Apply global film impact correction", &Output::opacity, 1);
}

}  // namespace

OutputContext::OutputContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                             std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "OutputContext", default_state().output, output_params) {}

OutputContext::~OutputContext() = default;

void OutputContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State OutputContext::update_state(State state, double time) {
  // Opacity is raised to its maximum before the read, so the value that came in with the State
  // never carries over; whatever the read writes replaces the maximum.
  auto& opacity = state.output.opacity;
  opacity.value = opacity.max;
  params_.read(state.output, time);
  return state;
}

}  // namespace lumidrex::ofx
