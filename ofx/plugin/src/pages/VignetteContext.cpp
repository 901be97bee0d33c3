/*
 * Offers the vignette settings as host parameters and reads them into the State for a frame. The
 * centre is the exception to the table: it is a two-dimensional parameter that the page defines,
 * takes and reads itself. After the table has been read, the centre is turned to match if the
 * overscan gate turns the picture, which is decided from the overscan page's parameters or, where
 * those are absent, from the State.
 */
#include "lumidrex/ofx/plugin/pages/VignetteContext.h"

#include "lumidrex/ofx/plugin/pages/OverscanContext.h"
#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::Vignette;

constexpr char position_name[] = "vignettePosition";
constexpr char enabled_name[] = "vignetteEnabled";
constexpr int horizontal = 1;  // film orientation "Horizontal"

// The centre, an on-screen handle where the host offers one.
void define_position(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page, const Vignette& d) {
  auto* position = desc.defineDouble2DParam(position_name);
  position->setLabel("Center");
  position->setHint("Position of Vignette Center");
  position->setDefault(d.position.coord(0), d.position.coord(1));
  const auto& b = states::position_bounds;
  // The arguments are both minimums, then both maximums; one pair of bounds serves x and y alike.
  position->setRange(b.min, b.min, b.max, b.max);
  position->setDisplayRange(b.min, b.min, b.max, b.max);
  position->setIncrement(0.01f);
  if (position->getHostHasNativeOverlayHandle()) position->setUseHostNativeOverlayHandle(true);
  page->addChild(*position);
}

// The page reads the centre itself; Mask Mode and Enabled at their current value. The overscan
// page's Enabled and orientation, where the build has them, say whether the gate turns the picture.
void vignette_params(ParamTable<Vignette>& t, const EffectContext& page) {
  const Vignette& d = t.defaults();
  t.page("vignetteGroup", "Vignette", Labels::of("Vignette"));
  t.slider("vignetteExposure", "Exposure", "Apply Vignette Exposure", &Vignette::exposure, 1);
  t.slider("vignetteGradientSize", "Size", "Apply Vignette Size", [](auto& v) -> auto& { return v.gradient.first; }, 1);
  t.slider("vignetteGradientFeather", "Feather", "Apply Vignette Feather",
           [](auto& v) -> auto& { return v.gradient.second; }, 1);
  t.boolean("vignettePositionInteraction", Labels::of("Interaction"),
            [](auto& v) -> auto& { return v.position.in_progress; }, d.position.in_progress)
      .evaluate_on_change(true)
      .secret();
  t.slider("vignetteRatio", "Aspect Ratio", "Apply Vignette Aspect Ratio", &Vignette::ratio, 1);
  t.own(position_name, ParamType::double_2d,
        [&d](OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* p) { define_position(desc, p, d); });
  t.boolean("vignetteMaskMode", Labels::of("Mask Mode"), [](auto& v) -> auto& { return v.mask_view.mode; },
            d.mask_view.mode)
      .evaluate_on_change(true)
      .current();
  t.toggle(enabled_name, Labels::of("Enabled"), &Vignette::enabled, page.enabled_default(tool::vignette, d.enabled))
      .current();
  const bool overscan = tool::any(page.tool_mask(), tool::overscan);
  // Both rows are entered even when the build lacks the overscan tool, because asking the set for
  // a name that is not in its table throws.
  t.foreign(overscan_enabled_param, ParamType::boolean).when(overscan);
  t.foreign(overscan_orientation_param, ParamType::choice).when(overscan);
}

}  // namespace

VignetteContext::VignetteContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                 std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "VignetteContext", default_state().vignette_options,
              [this](auto& t) { vignette_params(t, *this); }) {
  // Handles exist only on an instance; while describing, the table is all that is used.
  if (!instance) return;
  position_ = params_.take<OFX::Double2DParam>(position_name);
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
  // These two may be null, and gate_turns_picture() then falls back on the State.
  overscan_enabled_ = params_.take<OFX::BooleanParam>(overscan_enabled_param);
  overscan_orientation_ = params_.take<OFX::ChoiceParam>(overscan_orientation_param);
}

VignetteContext::~VignetteContext() = default;

void VignetteContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State VignetteContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  // Set along with the parameter so that the returned State agrees with it before the next read.
  state.vignette_options.enabled = false;
  return state;
}

State VignetteContext::update_state(State state, double time) {
  auto& v = state.vignette_options;
  params_.read(v, time);
  if (position_) {
    double x = 0, y = 0;
    // Read at the frame's time, so a keyed centre moves with the clip.
    position_->getValueAtTime(time, x, y);
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    // A quarter turn about the origin: a centre at (0.3, 0.2) becomes (0.2, -0.3). Only the State
    // gets the turned position; the parameter keeps what the user set.
    v.position.coord = gate_turns_picture(state) ? math::float2{fy, -fx} : math::float2{fx, fy};
  }
  return state;
}

bool VignetteContext::gate_turns_picture(const State& state) const {
  const auto& o = state.overscan;
  // Without overscan in the State nothing turns the picture, whatever the parameters say.
  if (!o.include) return false;
  // The live parameter comes before the State, so the answer does not depend on whether the
  // overscan page has already updated its part.
  const bool enabled = overscan_enabled_ ? overscan_enabled_->getValue() : o.enabled;
  const int orientation = overscan_orientation_ ? overscan_orientation_->getValue() : o.film_orientation;
  // Orientation alone is not enough: with overscan switched off, a horizontal setting leaves the
  // centre as it is.
  return enabled && orientation == horizontal;
}

}  // namespace lumidrex::ofx
