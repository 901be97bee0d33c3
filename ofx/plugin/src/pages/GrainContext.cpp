#include "lumidrex/ofx/plugin/pages/GrainContext.h"

namespace lumidrex::ofx {
namespace {

constexpr char selector_name[] = "grainProfileSelector";

}  // namespace

GrainContext::GrainContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                           std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      presets_(fetch<OFX::StrChoiceParam>(selector_name),
               {"Grain::update_selectors: No profile repo found: %s",
                "FilmGrain::update_state: No profile found with id: %s"}) {
  amount_ = fetch<OFX::DoubleParam>("grainAmount");
  size_ = fetch<OFX::DoubleParam>("grainSizeScale");
  resolution_ = fetch<OFX::DoubleParam>("grainResolutionFactor");
  shadows_ = fetch<OFX::DoubleParam>("grainShadows");
  midtones_ = fetch<OFX::DoubleParam>("grainMidtones");
  highlights_ = fetch<OFX::DoubleParam>("grainHighlights");
  chroma_ = fetch<OFX::DoubleParam>("grainColorAmount");
  uniformity_ = fetch<OFX::DoubleParam>("grainClusterSize");
  enabled_ = fetch<OFX::BooleanParam>("grainEnabled");
  clustered_ = fetch<OFX::BooleanParam>("grainIsClustered");
  film_type_ = fetch<OFX::ChoiceParam>("grainResolutionType");
  mode_ = fetch<OFX::ChoiceParam>("grainTypeGenerator");
  preset_params_ = present({resolution_, size_, shadows_, midtones_, highlights_, chroma_, film_type_, mode_});
  if (const auto* preset = presets_.fill()) put_preset(preset->profile, PresetTarget::defaults);
  presets_.update_visibility(preset_params_);
}

GrainContext::~GrainContext() = default;

void GrainContext::describe(OFX::ImageEffectDescriptor& desc) {
  const states::Grain& g = default_state().grain_options;
  auto* page = define_page(desc, "grainGroup", "Film Grain", "Film Grain", "Film Grain Emulation",
                           "Film Grain Emulation");
  define_string_choice(desc, selector_name, "Profile", "Choose Film Grain Profile", page, nullptr);
  define_range_slider(desc, "grainSizeScale", "Size", "Apply Grain Size", page, g.scale, 0.01f);
  define_range_slider(desc, "grainAmount", "Amount", "Apply Total Grain Amount", page, g.amount, 1.f);
  // The record keeps this range reversed (min 100, max 0).
  define_double_slider(desc, "grainResolutionFactor", "Film Resolution", "Apply Total Film Resolution", page,
                       nullptr, g.resolution_factor.value, g.resolution_factor.max, g.resolution_factor.min, 0.1f,
                       true);
  define_range_slider(desc, "grainShadows", "Shadows", "Apply Grain Shadows Amount", page, g.shadows, 1.f);
  define_range_slider(desc, "grainMidtones", "Midtones", "Apply Grain Midtones Amount", page, g.midtones, 1.f);
  define_range_slider(desc, "grainHighlights", "Highlights", "Apply Grain Highlights Amount", page, g.highlights,
                      1.f);
  define_range_slider(desc, "grainColorAmount", "Chroma", "Apply Grain Chroma Amount", page, g.color, 1.f);

  auto* film_type = define_choice(desc, "grainResolutionType", "Film Type", "Film Type", page, nullptr);
  film_type->setDefault(g.resolution_type);
  film_type->setAnimates(false);
  film_type->setEnabled(true);
  film_type->appendOption("Negative", "Negative");
  film_type->appendOption("Positive", "Positive");
  auto* mode = define_choice(desc, "grainTypeGenerator", "Mode", "Generator Mode", page, nullptr);
  mode->setAnimates(false);
  mode->setEnabled(true);
  mode->appendOption("Analogue", "Analogue Grain");
  mode->appendOption("Noise", "Noise Grain");

  auto* uniformity = define_double_slider(desc, "grainClusterSize", "Uniformity", "Apply Grain Uniformity Amount",
                                          page, nullptr, g.cluster_size, 0.4, 3.0, 0.001f, true);
  uniformity->setIsSecret(true);
  auto* clustered = desc.defineBooleanParam("grainIsClustered");
  clustered->setDefault(g.is_clustered);
  clustered->setLabels("Clustered", "Clustered", "Clustered");
  clustered->setIsSecret(true);
  clustered->setEvaluateOnChange(true);
  page->addChild(*clustered);
  define_switch(desc, "grainEnabled", "Enabled", "Enabled", "Enabled", enabled_default(0x100, g.enabled), page);
}

void GrainContext::put_preset(const states::Grain& preset, PresetTarget target) {
  put(amount_, preset.amount.value, target);
  put(resolution_, preset.resolution_factor.value, target);
  put(size_, preset.scale.value, target);
  put(shadows_, preset.shadows.value, target);
  put(midtones_, preset.midtones.value, target);
  put(highlights_, preset.highlights.value, target);
  put(chroma_, preset.color.value, target);
  put(film_type_, preset.resolution_type, target);
  put(mode_, preset.type, target);
}

State GrainContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.follow_user_edit(name, preset_params_, [&](const auto& preset) { put_preset(preset, PresetTarget::values); });
  return state;
}

State GrainContext::update_state(State state, double time) {
  states::Grain& g = state.grain_options;
  const PresetUse use = presets_.apply(state);
  if (use == PresetUse::custom) {
    read_at(size_, time, g.scale);
    read_at(amount_, time, g.amount);
    read_at(resolution_, time, g.resolution_factor);
    read_at(shadows_, time, g.shadows);
    read_at(midtones_, time, g.midtones);
    read_at(highlights_, time, g.highlights);
    read_at(chroma_, time, g.color);
    read_at(uniformity_, time, g.cluster_size);
    read_at(clustered_, time, g.is_clustered);
    read_current(film_type_, g.resolution_type);
    read_current(mode_, g.type);
  } else if (use == PresetUse::preset) {
    read_at(amount_, time, g.amount);
  }
  g.enabled = enabled_ && enabled_->getValueAtTime(time);
  return state;
}

State GrainContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  state.grain_options.enabled = false;
  return state;
}

}  // namespace lumidrex::ofx
