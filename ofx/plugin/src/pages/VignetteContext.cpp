#include "lumidrex/ofx/plugin/pages/VignetteContext.h"

#include "lumidrex/ofx/plugin/pages/PageParams.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"

namespace lumidrex::ofx {
namespace {

constexpr std::uint32_t vignette_bit = 0x1000;
constexpr int horizontal = 1;  // film orientation "Horizontal"

}  // namespace

VignetteContext::VignetteContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                 std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  if (!instance) return;
  size_ = fetch<OFX::DoubleParam>("vignetteGradientSize");
  feather_ = fetch<OFX::DoubleParam>("vignetteGradientFeather");
  ratio_ = fetch<OFX::DoubleParam>("vignetteRatio");
  exposure_ = fetch<OFX::DoubleParam>("vignetteExposure");
  position_ = fetch<OFX::Double2DParam>("vignettePosition");
  interaction_ = fetch<OFX::BooleanParam>("vignettePositionInteraction");
  mask_mode_ = fetch<OFX::BooleanParam>("vignetteMaskMode");
  enabled_ = fetch<OFX::BooleanParam>("vignetteEnabled");
  overscan_enabled_ = fetch<OFX::BooleanParam>("overscanEnabled");
  overscan_orientation_ = fetch<OFX::ChoiceParam>("overscanOrientation");
}

VignetteContext::~VignetteContext() = default;

void VignetteContext::describe(OFX::ImageEffectDescriptor& desc) {
  auto* page = define_page(desc, "vignetteGroup", "Vignette", {"Vignette", "Vignette", "Vignette"});
  const auto& v = default_state().vignette_options;
  define_range_slider(desc, "vignetteExposure", "Exposure", "Apply Vignette Exposure", page, v.exposure, 1);
  define_range_slider(desc, "vignetteGradientSize", "Size", "Apply Vignette Size", page, v.gradient.first, 1);
  define_range_slider(desc, "vignetteGradientFeather", "Feather", "Apply Vignette Feather", page, v.gradient.second, 1);
  auto* interaction = define_boolean(desc, page, "vignettePositionInteraction",
                                     {"Interaction", "Interaction", "Interaction"}, v.position.in_progress);
  interaction->setEvaluateOnChange(true);
  interaction->setIsSecret(true);
  define_range_slider(desc, "vignetteRatio", "Aspect Ratio", "Apply Vignette Aspect Ratio", page, v.ratio, 1);

  auto* position = desc.defineDouble2DParam("vignettePosition");
  position->setLabel("Center");
  position->setHint("Position of Vignette Center");
  position->setDefault(v.position.coord(0), v.position.coord(1));
  position->setRange(-1, -1, 1, 1);
  position->setDisplayRange(-1, -1, 1, 1);
  position->setIncrement(0.01f);
  if (position->getHostHasNativeOverlayHandle()) position->setUseHostNativeOverlayHandle(true);
  page->addChild(*position);

  define_boolean(desc, page, "vignetteMaskMode", {"Mask Mode", "Mask Mode", "Mask Mode"}, v.mask_view.mode)
      ->setEvaluateOnChange(true);
  define_switch(desc, page, "vignetteEnabled", {"Enabled", "Enabled", "Enabled"},
                enabled_default(vignette_bit, v.enabled));
}

State VignetteContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.vignette_options.enabled = false;
  return state;
}

State VignetteContext::update_state(State state, double time) {
  auto& v = state.vignette_options;
  // Switches at their current value, not followed per frame.
  v.enabled = enabled_ && enabled_->getValue();
  v.mask_view.mode = mask_mode_ && mask_mode_->getValue();
  v.position.in_progress = interaction_ && interaction_->getValueAtTime(time);
  read_at(size_, time, v.gradient.first);
  read_at(feather_, time, v.gradient.second);
  read_at(exposure_, time, v.exposure);
  read_at(ratio_, time, v.ratio);
  if (position_) {
    double x = 0, y = 0;
    position_->getValueAtTime(time, x, y);
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    v.position.coord = gate_turns_picture(state) ? math::float2{fy, -fx} : math::float2{fx, fy};
  }
  return state;
}

bool VignetteContext::gate_turns_picture(const State& state) const {
  const auto& o = state.overscan;
  if (!o.include) return false;
  const bool enabled = overscan_enabled_ ? overscan_enabled_->getValue() : o.enabled;
  const int orientation = overscan_orientation_ ? overscan_orientation_->getValue() : o.film_orientation;
  return enabled && orientation == horizontal;
}

}  // namespace lumidrex::ofx
