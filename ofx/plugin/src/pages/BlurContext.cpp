#include "lumidrex/ofx/plugin/pages/BlurContext.h"

#include "lumidrex/ofx/plugin/pages/PageDeclarations.h"

namespace lumidrex::ofx {
namespace {

constexpr std::uint32_t blur_bit = 0x40000000;

}  // namespace

BlurContext::BlurContext(std::uint32_t tool_mask, std::uint32_t default_on_mask, std::shared_ptr<platform::User> user,
                         OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  enabled_ = fetch<OFX::BooleanParam>("blurEnabled");
  legacy_ = fetch<OFX::BooleanParam>("blurLegacy");
  gang_ = fetch<OFX::BooleanParam>("blurGang");
  red_ = fetch<OFX::DoubleParam>("blurRRadius");
  green_ = fetch<OFX::DoubleParam>("blurGRadius");
  blue_ = fetch<OFX::DoubleParam>("blurBRadius");
}

void BlurContext::describe(OFX::ImageEffectDescriptor& desc) {
  auto* page = declare::page(desc, "blurGroup", "Blur", {"Blur", "Blur", "Blur"});
  const auto& b = default_state().blur;
  declare::range_slider(desc, page, "blurRRadius", "Red Radius", "Apply Blur Red Channel", b.r_radius, 1);
  declare::range_slider(desc, page, "blurGRadius", "Green Radius", "Apply Blur Green Channel", b.g_radius, 1);
  declare::range_slider(desc, page, "blurBRadius", "Blue Radius", "Apply Blur Blue Channel", b.b_radius, 1);
  declare::boolean(desc, page, "blurGang", {"Gang", "Gang", "Gang"}, b.gang);
  // On by default only in a build whose default-on mask is the blur alone.
  declare::boolean(desc, page, "blurEnabled", {"Enabled", "Enabled", "Enabled"},
                   default_on_mask() == blur_bit || b.enabled)
      ->setAnimates(false);
  declare::boolean(desc, page, "blurLegacy", {"Legacy", "Legacy", "Legacy"}, b.legacy)->setAnimates(false);
}

State BlurContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit || !gang_ || !red_ || !green_ || !blue_ || !gang_->getValue()) return state;
  const double r = red_->getValueAtTime(args.time);
  const double g = green_->getValueAtTime(args.time);
  const double b = blue_->getValueAtTime(args.time);
  if (r == g && g == b) return state;  // NaN compares unequal
  if (name == "blurRRadius") {
    green_->setValue(r);
    blue_->setValue(r);
  } else if (name == "blurGRadius") {
    red_->setValue(g);
    blue_->setValue(g);
  } else if (name == "blurBRadius") {
    red_->setValue(b);
    green_->setValue(b);
  }
  return state;
}

State BlurContext::update_state(State state, double time) {
  auto& b = state.blur;
  if (gang_) b.gang = gang_->getValue();
  if (enabled_) b.enabled = enabled_->getValue();
  if (legacy_) b.legacy = legacy_->getValue();
  if (red_) write_value(b.r_radius, red_->getValueAtTime(time));
  if (green_) write_value(b.g_radius, green_->getValueAtTime(time));
  if (blue_) write_value(b.b_radius, blue_->getValueAtTime(time));
  return state;
}

}  // namespace lumidrex::ofx
