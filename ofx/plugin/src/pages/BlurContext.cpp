/*
 * Declares the three channel radii with their switches and reads them into state.blur. The values
 * reach the state through update_state alone. An edit handled by changed_param touches only the
 * host's sliders, where ganging copies the moved radius to the other two channels.
 */
#include "lumidrex/ofx/plugin/pages/BlurContext.h"

#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::Blur;

constexpr char red_name[] = "blurRRadius";
constexpr char green_name[] = "blurGRadius";
constexpr char blue_name[] = "blurBRadius";
constexpr char gang_name[] = "blurGang";

// The switches are read at their current value.
void blur_params(ParamTable<Blur>& t, const EffectContext& page) {
  const Blur& d = t.defaults();
  t.page("blurGroup", "Blur", Labels::of("Blur"));
  t.slider(red_name, "Red Radius", "Apply Blur Red Channel", &Blur::r_radius, 1);
  t.slider(green_name, "Green Radius", "Apply Blur Green Channel", &Blur::g_radius, 1);
  t.slider(blue_name, "Blue Radius", "Apply Blur Blue Channel", &Blur::b_radius, 1);
  t.boolean(gang_name, Labels::of("Gang"), &Blur::gang, d.gang).current();
  // On by default only in a build whose default-on mask is the blur alone.
  t.boolean("blurEnabled", Labels::of("Enabled"), &Blur::enabled, page.default_on_mask() == tool::blur || d.enabled)
      .animates(false)
      .current();
  t.boolean("blurLegacy", Labels::of("Legacy"), &Blur::legacy, d.legacy).animates(false).current();
}

}  // namespace

BlurContext::BlurContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                         OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "BlurContext", default_state().blur, [this](auto& t) { blur_params(t, *this); }) {
  // These handles serve the ganging only. The other switches need none, since the table reads
  // them.
  gang_ = params_.take<OFX::BooleanParam>(gang_name);
  red_ = params_.take<OFX::DoubleParam>(red_name);
  green_ = params_.take<OFX::DoubleParam>(green_name);
  blue_ = params_.take<OFX::DoubleParam>(blue_name);
}

void BlurContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State BlurContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  // Ganging needs the switch and all three sliders, and does nothing if one is missing. Only user
  // edits pass, so the values set below do not start another copy when the host reports them back.
  if (args.reason != OFX::eChangeUserEdit || !gang_ || !red_ || !green_ || !blue_ || !gang_->getValue()) return state;
  const double r = red_->getValueAtTime(args.time);
  const double g = green_->getValueAtTime(args.time);
  const double b = blue_->getValueAtTime(args.time);
  // Equal radii need no writes, which spares the host further change reports.
  if (r == g && g == b) return state;  // NaN compares unequal
  // The edited slider wins: with 4, 2, 2 and red as the changed name, green and blue become 4.
  // Turning Gang on matches no branch, so unequal radii stay as they are until one of the sliders
  // is moved.
  if (name == red_name) {
    green_->setValue(r);
    blue_->setValue(r);
  } else if (name == green_name) {
    red_->setValue(g);
    blue_->setValue(g);
  } else if (name == blue_name) {
    red_->setValue(b);
    green_->setValue(b);
  }
  return state;
}

State BlurContext::update_state(State state, double time) {
  params_.read(state.blur, time);
  return state;
}

}  // namespace lumidrex::ofx
