/*
 * Offers film grain as presets or as hand-set values and writes the result to the grain_options
 * record of the state. One table, params_, declares the parameters, holds their links to record
 * fields and reads them back; presets_ looks up the selected preset and controls what the page
 * shows. Edits by the user move preset values into the page, and update_state combines preset and
 * page for a given time.
 */
#include "lumidrex/ofx/plugin/pages/GrainContext.h"

#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::Grain;

constexpr char selector_name[] = "grainProfileSelector";
constexpr char enabled_name[] = "grainEnabled";

// A preset drives what "Custom" shows and the amount, which stays the page's with a preset;
// Uniformity and Clustered, always secret, count only in "Custom".
void grain_params(ParamTable<Grain>& t, const EffectContext& page) {
  const Grain& d = t.defaults();
  t.page("grainGroup", "Film Grain", {"Film Grain", "Film Grain Emulation", "Film Grain Emulation"});
  t.string_choice(selector_name, "Profile", "Choose Film Grain Profile");
  t.slider("grainSizeScale", "Size", "Apply Grain Size", &Grain::scale, 0.01f).custom().from_preset();
  t.slider("grainAmount", "Amount", "Apply Total Grain Amount", &Grain::amount, 1.f)
      .read_when(ReadWhen::unless_failed)
      .from_preset();
  // The record keeps this range reversed (min 100, max 0).
  t.slider("grainResolutionFactor", "Film Resolution", "Apply Total Film Resolution", &Grain::resolution_factor,
           {d.resolution_factor.max, d.resolution_factor.min}, 0.1f)
      .custom()
      .from_preset();
  t.slider("grainShadows", "Shadows", "Apply Grain Shadows Amount", &Grain::shadows, 1.f).custom().from_preset();
  t.slider("grainMidtones", "Midtones", "Apply Grain Midtones Amount", &Grain::midtones, 1.f).custom().from_preset();
  t.slider("grainHighlights", "Highlights", "Apply Grain Highlights Amount", &Grain::highlights, 1.f)
      .custom()
      .from_preset();
  t.slider("grainColorAmount", "Chroma", "Apply Grain Chroma Amount", &Grain::color, 1.f).custom().from_preset();
  // Both choices on this page take their options at declaration, so nothing has to fill them when
  // an instance is made. They do not animate: one value holds for the whole clip.
  t.choice("grainResolutionType", "Film Type", "Film Type", &Grain::resolution_type)
      .animates(false)
      .enabled(true)
      .labelled_options({{"Negative", "Negative"}, {"Positive", "Positive"}})
      .current()
      .custom()
      .from_preset();
  // The default is an option index: 0 picks the first entry, "Analogue".
  t.choice("grainTypeGenerator", "Mode", "Generator Mode", &Grain::type)
      .default_value(0)
      .animates(false)
      .enabled(true)
      .labelled_options({{"Analogue", "Analogue Grain"}, {"Noise", "Noise Grain"}})
      .current()
      .custom()
      .from_preset();
  // Uniformity and Clustered carry neither the custom nor the preset mark, so choosing a preset
  // does not write them to the page. Being secret, they keep their default or saved value, and
  // that value counts once "Custom" is read.
  t.slider("grainClusterSize", "Uniformity", "Apply Grain Uniformity Amount", &Grain::cluster_size, states::cluster_size_bounds,
           0.001f)
      .secret()
      .read_when(ReadWhen::custom);
  t.boolean("grainIsClustered", Labels::of("Clustered"), &Grain::is_clustered, d.is_clustered)
      .secret()
      .evaluate_on_change(true)
      .read_when(ReadWhen::custom);
  t.toggle(enabled_name, Labels::of("Enabled"), &Grain::enabled, page.enabled_default(tool::grain, d.enabled));
}

}  // namespace

// The order matters: the table must exist before presets_ can take its selector from it, and the
// options are filled before the visibility is set from the selection.
GrainContext::GrainContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                           std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "GrainContext", default_state().grain_options, [this](auto& t) { grain_params(t, *this); }),
      presets_(params_.take<OFX::StrChoiceParam>(selector_name),
               {"Grain::update_selectors: No profile repo found: %s",
                "FilmGrain::update_state: No profile found with id: %s"}) {
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
  preset_params_ = params_.preset_driven();
  // fill may return null, and then the declared defaults stay. A preset goes in as defaults here,
  // whereas changed_param writes it as values.
  if (const auto* preset = presets_.fill()) params_.put(preset->profile, PresetTarget::defaults);
  presets_.update_visibility(preset_params_);
}

GrainContext::~GrainContext() = default;

void GrainContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

// Returns early for changes that the user did not make, such as those the preset copy below causes
// itself. The state passes through unchanged; update_state picks up the new values.
State GrainContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, preset_params_,
                            [&](const auto& preset) { params_.put(preset, PresetTarget::values); });
  return state;
}

// use carries the outcome of the preset lookup into the read, where each parameter's read
// condition is checked against it. Swapping the two calls would leave the read without that
// outcome.
State GrainContext::update_state(State state, double time) {
  const PresetUse use = presets_.apply(state);
  params_.read(state.grain_options, time, use);
  return state;
}

// Other grain settings stay as they are, so switching the tool on again brings back the same look.
State GrainContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.grain_options.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
