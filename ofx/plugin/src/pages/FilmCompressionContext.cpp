/*
 * Declares the film compression controls and reads them into state.film_compression. One test of
 * the tool mask decides whether the parameters are built, while the page itself is always
 * declared. Afterwards the data runs one way, from the table into the record, except that disable
 * also turns off the host's switch.
 */
#include "lumidrex/ofx/plugin/pages/FilmCompressionContext.h"

#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::FilmCompression;

constexpr char enabled_name[] = "filmCompressionGroupEnabled";

// The page alone, without parameters, when the tool mask lacks the tool; the tool is then off.
void compression_params(ParamTable<FilmCompression>& t, const EffectContext& page) {
  const FilmCompression& d = t.defaults();
  // The one condition for the four sliders and the switch. A parameter added to this page needs
  // the same when(built), or it would show up on an otherwise empty page.
  const bool built = tool::any(page.tool_mask(), tool::film_compression);
  t.page("filmCompressionGroup", "Film Compression",
         {"Film Compression", "Film Compression", "Processing Film Compression"});
  // Widening the float keeps its rounding, so the step is about 0.1000000015 and does not compare
  // equal to the double 0.1.
  const double increment = static_cast<double>(0.1f);
  t.slider("compressionLevel", "Impact", "Impact", &FilmCompression::impact, increment).when(built);
  t.slider("compressionWhitePoint", "White Point", "White Point", &FilmCompression::white_point, increment).when(built);
  t.slider("compressionToneRange", "Tonal Range", "Tonal Range", &FilmCompression::range, increment).when(built);
  t.slider("compressionPreserveSaturation", "Color Density", "Color Density", &FilmCompression::color_density,
           increment)
      .when(built);
  // Marked to read as zero when it is not built, so that an incoming state with the flag set
  // cannot keep the tool running.
  t.toggle(enabled_name, Labels::of("Enabled"), &FilmCompression::enabled, d.enabled).when(built).zero_when_absent();
}

}  // namespace

FilmCompressionContext::FilmCompressionContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                               std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "FilmCompressionContext", default_state().film_compression,
              [this](auto& t) { compression_params(t, *this); }) {
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
}

void FilmCompressionContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

State FilmCompressionContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  // Set directly as well, since the switch may not be part of this build.
  state.film_compression.enabled = false;
  return state;
}

State FilmCompressionContext::update_state(State state, double time) {
  params_.read(state.film_compression, time);
  return state;
}

}  // namespace lumidrex::ofx
