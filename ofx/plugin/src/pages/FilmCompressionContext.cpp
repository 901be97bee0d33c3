#include "lumidrex/ofx/plugin/pages/FilmCompressionContext.h"

#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"

namespace lumidrex::ofx {
namespace {

constexpr char enabled_name[] = "filmCompressionGroupEnabled";
constexpr char impact_name[] = "compressionLevel";
constexpr char white_point_name[] = "compressionWhitePoint";
constexpr char range_name[] = "compressionToneRange";
constexpr char color_density_name[] = "compressionPreserveSaturation";
constexpr std::uint32_t page_bit = 0x40000;

}  // namespace

FilmCompressionContext::FilmCompressionContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                               std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  enabled_ = fetch<OFX::BooleanParam>(enabled_name);
  impact_ = fetch<OFX::DoubleParam>(impact_name);
  white_point_ = fetch<OFX::DoubleParam>(white_point_name);
  range_ = fetch<OFX::DoubleParam>(range_name);
  color_density_ = fetch<OFX::DoubleParam>(color_density_name);
}

void FilmCompressionContext::describe(OFX::ImageEffectDescriptor& desc) {
  auto* page = define_page(desc, "filmCompressionGroup", "Film Compression",
                           {"Film Compression", "Film Compression", "Processing Film Compression"});
  if ((tool_mask() & page_bit) == 0) return;

  const auto& d = default_state().film_compression;
  const double increment = static_cast<double>(0.1f);
  const auto slider = [&](const char* name, const char* label, double value, double min, double max) {
    define_double_slider(desc, name, label, label, page, nullptr, value, min, max, increment, true);
  };
  slider(impact_name, "Impact", d.impact.value, d.impact.min, d.impact.max);
  slider(white_point_name, "White Point", d.white_point.value, d.white_point.min, d.white_point.max);
  slider(range_name, "Tonal Range", d.range.value, d.range.min, d.range.max);
  slider(color_density_name, "Color Density", d.color_density.value, d.color_density.min, d.color_density.max);
  define_switch(desc, page, enabled_name, {"Enabled", "Enabled", "Enabled"}, d.enabled);
}

State FilmCompressionContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  if (enabled_) enabled_->setValue(false);
  state.film_compression.enabled = false;
  return state;
}

State FilmCompressionContext::update_state(State state, double time) {
  auto& c = state.film_compression;
  c.enabled = enabled_ && enabled_->getValueAtTime(time);
  if (impact_) write_value(c.impact, impact_->getValueAtTime(time));
  if (white_point_) c.white_point.value = static_cast<float>(white_point_->getValueAtTime(time));
  if (range_) write_value(c.range, range_->getValueAtTime(time));
  if (color_density_) write_value(c.color_density, color_density_->getValueAtTime(time));
  return state;
}

}  // namespace lumidrex::ofx
