#include "lumidrex/ofx/plugin/pages/BlurContext.h"

#include "lumidrex/ofx/plugin/pages/PageParams.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"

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
  auto* page = define_page(desc, "blurGroup", "Blur", {"Blur", "Blur", "Blur"});
  const auto& b = default_state().blur;
  define_range_slider(desc, "blurRRadius", "Red Radius", "Apply Blur Red Channel", page, b.r_radius, 1);
  define_range_slider(desc, "blurGRadius", "Green Radius", "Apply Blur Green Channel", page, b.g_radius, 1);
  define_range_slider(desc, "blurBRadius", "Blue Radius", "Apply Blur Blue Channel", page, b.b_radius, 1);
  define_boolean(desc, page, "blurGang", {"Gang", "Gang", "Gang"}, b.gang);
  // On by default only in a build whose default-on mask is the blur alone.
  define_boolean(desc, page, "blurEnabled", {"Enabled", "Enabled", "Enabled"},
                 default_on_mask() == blur_bit || b.enabled)
      ->setAnimates(false);
  define_boolean(desc, page, "blurLegacy", {"Legacy", "Legacy", "Legacy"}, b.legacy)->setAnimates(false);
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
  read_current(gang_, b.gang);
  read_current(enabled_, b.enabled);
  read_current(legacy_, b.legacy);
  read_at(red_, time, b.r_radius);
  read_at(green_, time, b.g_radius);
  read_at(blue_, time, b.b_radius);
  return state;
}

}  // namespace lumidrex::ofx
