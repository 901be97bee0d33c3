#include "lumidrex/ofx/plugin/pages/FilmExpandContext.h"

#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"

namespace lumidrex::ofx {
namespace {

constexpr char enabled_name[] = "expandEnabled";
constexpr char black_point_name[] = "blackPoint";
constexpr char white_point_name[] = "whitePoint";
constexpr char color_mode_name[] = "colorMode";
constexpr std::uint32_t default_on_bit = 0x10;

}  // namespace

FilmExpandContext::FilmExpandContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                     std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  enabled_ = fetch<OFX::BooleanParam>(enabled_name);
  black_point_ = fetch<OFX::DoubleParam>(black_point_name);
  white_point_ = fetch<OFX::DoubleParam>(white_point_name);
  color_mode_ = fetch<OFX::ChoiceParam>(color_mode_name);
}

void FilmExpandContext::describe(OFX::ImageEffectDescriptor& desc) {
  // The Blur page, which shares the name, is not part of the shipped build.
  auto* page = define_page(desc, "blurGroup", "Expand", {"Expand", "Expand", "Expand"});
  const auto& d = default_state().expand;
  define_double_slider(desc, black_point_name, "Black Point", "Apply black point correction", page, nullptr,
                       d.blacks.value, d.blacks.min, d.blacks.max, 1.0, true);
  define_double_slider(desc, white_point_name, "White Point", "Apply white point correction", page, nullptr,
                       d.whites.value, d.whites.min, d.whites.max, 1.0, true);
  auto* mode = define_choice(desc, color_mode_name, "Color Mode", "Choose Expanding Color Mode", page, nullptr);
  mode->setAnimates(false);
  append_options(*mode, states::color_mode_options);
  define_switch(desc, page, enabled_name, {"Enabled", "Enabled", "Enabled"},
                enabled_default(default_on_bit, d.enabled));
}

State FilmExpandContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  if (enabled_) enabled_->setValue(false);
  state.expand.enabled = false;
  return state;
}

State FilmExpandContext::update_state(State state, double time) {
  auto& e = state.expand;
  if (black_point_) e.blacks.value = static_cast<float>(black_point_->getValueAtTime(time));
  if (white_point_) e.whites.value = static_cast<float>(white_point_->getValueAtTime(time));
  if (enabled_) e.enabled = enabled_->getValueAtTime(time);
  e.value.mode = option_value(states::color_mode_options, color_mode_ ? color_mode_->getValue() : 0);
  e.value.impact = 1.0f;
  return state;
}

}  // namespace lumidrex::ofx
