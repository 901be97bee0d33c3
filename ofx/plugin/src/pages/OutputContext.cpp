#include "lumidrex/ofx/plugin/pages/OutputContext.h"

#include "lumidrex/ofx/plugin/pages/PageParams.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"

namespace lumidrex::ofx {

OutputContext::OutputContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                             std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  impact_ = fetch<OFX::DoubleParam>("outputImpact");
}

OutputContext::~OutputContext() = default;

void OutputContext::describe(OFX::ImageEffectDescriptor& desc) {
  auto* page = define_page(desc, "outputGroup", "Output Group", {"Output", "Output", "Output"});
  define_range_slider(desc, "outputImpact", "Total Impact", "Apply global film impact correction", page,
                      default_state().output.opacity, 1);
}

State OutputContext::update_state(State state, double time) {
  auto& opacity = state.output.opacity;
  opacity.value = opacity.max;
  read_at(impact_, time, opacity);
  return state;
}

}  // namespace lumidrex::ofx
