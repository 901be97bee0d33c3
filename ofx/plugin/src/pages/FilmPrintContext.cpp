#include "lumidrex/ofx/plugin/pages/FilmPrintContext.h"

#include <optional>

#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"
#include "lumidrex/ofx/support/Log.h"

namespace lumidrex::ofx {
namespace {

constexpr char list_name[] = "printProfileList";
constexpr char download_name[] = "printDownloadButton";
constexpr char iso_name[] = "printIndexISO";
constexpr char hash_name[] = "printProfileHash";
constexpr char exposure_name[] = "printCorrectionExposure";
constexpr char contrast_name[] = "printCorrectionContrast";
constexpr char color_density_name[] = "printCorrectionColorDensity";
constexpr char saturation_name[] = "printCorrectionSaturation";
constexpr char film_emulation_name[] = "printCorrectionFilmEmulation";
constexpr char enabled_name[] = "printCorrectionEnabled";
constexpr char yellow_name[] = "slideColorHeadYellow";
constexpr char magenta_name[] = "slideColorHeadMagenta";
constexpr char cyan_name[] = "slideColorHeadCyan";
constexpr char gang_name[] = "colorHeadGang";
constexpr char shadows_name[] = "colorHeadShadowsHue";
constexpr char midtones_name[] = "colorHeadMidtonesHue";
constexpr char highlights_name[] = "colorHeadHighlightsHue";
constexpr char preserve_exposure_name[] = "colorHeadPreserveExposure";
constexpr char impact_name[] = "colorHeadImpact";
constexpr char color_head_enabled_name[] = "colorHeadEnabled";

constexpr std::uint32_t print_bits = 0x20 | 0x4000;
constexpr std::uint32_t media_bit = 0x40;
constexpr std::uint32_t color_head_bits = 0x80 | 0x4000;
constexpr std::uint32_t color_head_default_on_bit = 0x80;

void describe_print_page(OFX::ImageEffectDescriptor& desc, std::uint32_t tool_mask, const states::Print& d) {
  auto* page = define_page(desc, "printCorrectionGroup", "Print Options", {"Print", "Print", "Print"});
  if (tool_mask & media_bit) {
    define_string_choice(desc, list_name, "Profile", "Choose Print Profile", page, nullptr);
    define_button(desc, page, download_name, "Download Profiles")->setIsSecret(true);
    define_double_slider(desc, iso_name, "Target White", "Target White", page, nullptr, 0.0, -2.0, 2.0, 0.01, true);
    auto* hash = desc.defineIntParam(hash_name);
    hash->setLabels("Current Print Hash", "Current Print Hash", "Current Print Hash");
    hash->setDefault(0);
    hash->setAnimates(false);
    hash->setIsSecret(true);
    hash->setEvaluateOnChange(true);
    page->addChild(*hash);
  }
  define_double_slider(desc, exposure_name, "Exposure (Ev)", "Apply film positive slide Exposure correction", page,
                       nullptr, d.exposure, -3.0, 3.0, 0.01, true);
  const auto slider = [&](const char* name, const char* label, const char* hint, const RangeValue& r) {
    define_double_slider(desc, name, label, hint, page, nullptr, r.value, r.min, r.max, 1.0, true);
  };
  slider(contrast_name, "Tonal Contrast", "Apply film positive slide Contrast correction", d.tonal_contrast);
  slider(color_density_name, "Color Density", "Apply film positive slide Color Density correction", d.color_density);
  slider(saturation_name, "Saturation", "Apply film saturation correction", d.saturation);
  define_switch(desc, page, film_emulation_name,
                {"Analogue Range Limiter", "Analogue Range Limiter", "Analogue Range Limiter"}, d.print_film_emulation);
  define_switch(desc, page, enabled_name, {"Enabled", "Enabled", "Enabled"}, d.enabled);
}

}  // namespace

FilmPrintContext::FilmPrintContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                   std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  profile_list_ = fetch<OFX::StrChoiceParam>(list_name);
  download_button_ = fetch<OFX::PushButtonParam>(download_name);
  iso_index_ = fetch<OFX::DoubleParam>(iso_name);
  exposure_ = fetch<OFX::DoubleParam>(exposure_name);
  contrast_ = fetch<OFX::DoubleParam>(contrast_name);
  color_density_ = fetch<OFX::DoubleParam>(color_density_name);
  saturation_ = fetch<OFX::DoubleParam>(saturation_name);
  film_emulation_ = fetch<OFX::BooleanParam>(film_emulation_name);
  enabled_ = fetch<OFX::BooleanParam>(enabled_name);
  yellow_ = fetch<OFX::DoubleParam>(yellow_name);
  magenta_ = fetch<OFX::DoubleParam>(magenta_name);
  cyan_ = fetch<OFX::DoubleParam>(cyan_name);
  gang_ = fetch<OFX::BooleanParam>(gang_name);
  shadows_ = fetch<OFX::DoubleParam>(shadows_name);
  midtones_ = fetch<OFX::DoubleParam>(midtones_name);
  highlights_ = fetch<OFX::DoubleParam>(highlights_name);
  preserve_exposure_ = fetch<OFX::DoubleParam>(preserve_exposure_name);
  impact_ = fetch<OFX::DoubleParam>(impact_name);
  color_head_enabled_ = fetch<OFX::BooleanParam>(color_head_enabled_name);
  fill_profile_list();
}

void FilmPrintContext::describe(OFX::ImageEffectDescriptor& desc) {
  const auto& d = default_state().print_options;
  if (tool_mask() & print_bits) describe_print_page(desc, tool_mask(), d);
  if ((tool_mask() & color_head_bits) == 0) return;

  const auto& head = d.color_head;
  auto* page = define_page(desc, "colorHeadGroup", "YMC Color Head", {"Color Head", "YMC CH", "Color Head"});
  const auto slider = [&](const char* name, const char* label, const char* hint, const RangeValue& r) {
    define_double_slider(desc, name, label, hint, page, nullptr, r.value, r.min, r.max, 1.0, true);
  };
  slider(yellow_name, "Yellow - Blue", "Apply Yellow Filter", head.yellow);
  slider(magenta_name, "Magenta - Green", "Apply Magenta Filter", head.magenta);
  slider(cyan_name, "Cyan - Red", "Apply Cyan Filter", head.cyan);
  define_switch(desc, page, gang_name, {"Gang", "Gang", "Gang Filters"}, head.colors_gang);
  slider(shadows_name, "Shadows Tone", "Shadow Tone", d.toning.shadows);
  slider(midtones_name, "Midtones Tone", "Midtones Tone", d.toning.midtones);
  slider(highlights_name, "Highlights Tone", "Highlight Tone", d.toning.highlights);
  slider(preserve_exposure_name, "Preserve Exposure", "Preserve Exposure", head.preserve_exposure);
  slider(impact_name, "Impact", "CH Impact", head.blending.opacity);
  // The only switch of the page whose animation stays the host's default.
  define_boolean(desc, page, color_head_enabled_name, {"Enabled", "Enabled", "Enable Color Head"},
                 enabled_default(color_head_default_on_bit, head.enabled))
      ->setEvaluateOnChange(true);
}

void FilmPrintContext::fill_profile_list() {
  if (!profile_list_) return;
  if (!user()) {
    OFX::Log::error(true, "Print Film profiles db error: user container is null");
    return;
  }
  // The registry swaps its whole list in and hands out copies, so a refill by another instance
  // never shows here as a part of a list.
  auto& registry = transform_registry();
  const bool none_added = registry.add_print_profiles(*user()) == 0;
  print_profiles_ = registry.entries();
  if (download_button_) download_button_->setIsSecret(!none_added);

  const std::string remembered = profile_list_->getValue();
  profile_list_->resetOptions();
  std::optional<std::size_t> position;
  for (std::size_t i = 0; i < print_profiles_.size(); ++i) {
    const auto& entry = print_profiles_[i];
    profile_list_->appendOption(entry.id, entry.name);
    if (!position && entry.id == remembered) {
      profile_list_->setValue(entry.id);
      position = i;
    }
  }

  if (iso_index_) iso_index_->setEnabled(false);
  if (print_profiles_.empty()) return;
  profile_list_->setDefault(print_profiles_.front().id);
  if (!position) {
    profile_list_->setValue(print_profiles_.front().id);
    position = 0;
  }
  if (iso_index_) iso_index_->setEnabled(print_profiles_[*position].has_iso_index);
}

State FilmPrintContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  if (enabled_) enabled_->setValue(false);
  if (color_head_enabled_) color_head_enabled_->setValue(false);
  auto& p = state.print_options;
  p.enabled = false;
  p.color_head.enabled = false;
  p.toning.enabled = false;
  return state;
}

bool FilmPrintContext::gang_sliders(const std::string& name, double time) {
  OFX::DoubleParam* const sliders[] = {yellow_, magenta_, cyan_};
  if (name == gang_name) {
    const auto& head = default_state().print_options.color_head;
    const float defaults[] = {head.yellow.value, head.magenta.value, head.cyan.value};
    for (std::size_t i = 0; i < 3; ++i)
      if (sliders[i]) sliders[i]->setValue(defaults[i]);
    return true;
  }
  OFX::DoubleParam* moved = nullptr;
  if (name == yellow_name) moved = yellow_;
  else if (name == magenta_name) moved = magenta_;
  else if (name == cyan_name) moved = cyan_;
  if (!moved) return false;
  const double value = moved->getValueAtTime(time);
  for (auto* slider : sliders)
    if (slider && slider != moved) slider->setValue(value);
  return true;
}

State FilmPrintContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  // The host reports the values set here back as plug-in edits, which must not gang again.
  if (args.reason != OFX::eChangeUserEdit) return state;
  if (gang_ && gang_->getValue() && gang_sliders(name, args.time)) return state;
  if (name != list_name || !profile_list_) return state;

  const std::string id = profile_list_->getValue();
  OFX::Log::print("Print Film profile[%s] is changed", id.c_str());
  for (const auto& entry : print_profiles_) {
    if (entry.id != id) continue;
    if (iso_index_) {
      iso_index_->setEnabled(entry.has_iso_index);
      if (entry.has_iso_index) iso_index_->setValue(default_state().print_options.print_media.iso_index);
    }
    break;
  }
  return state;
}

State FilmPrintContext::update_profiles(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  fill_profile_list();
  return state;
}

State FilmPrintContext::update_state(State state, double time) {
  auto& p = state.print_options;
  auto& head = p.color_head;
  const auto at = [time](OFX::DoubleParam* param, RangeValue& range) {
    if (param) write_value(range, param->getValueAtTime(time));
  };
  if (exposure_) p.exposure = static_cast<float>(exposure_->getValueAtTime(time));
  if (iso_index_) p.print_media.iso_index = static_cast<float>(iso_index_->getValueAtTime(time));
  at(contrast_, p.tonal_contrast);
  at(color_density_, p.color_density);
  at(saturation_, p.saturation);
  at(preserve_exposure_, head.preserve_exposure);
  at(impact_, head.blending.opacity);
  at(yellow_, head.yellow);
  at(magenta_, head.magenta);
  at(cyan_, head.cyan);
  at(shadows_, p.toning.shadows);
  at(midtones_, p.toning.midtones);
  at(highlights_, p.toning.highlights);
  if (gang_) head.colors_gang = gang_->getValue();
  // These three are off without their parameter.
  p.print_film_emulation = film_emulation_ && film_emulation_->getValue();
  p.enabled = enabled_ && enabled_->getValue();
  head.enabled = color_head_enabled_ && color_head_enabled_->getValue();
  p.toning.enabled = head.enabled;
  // After enabled: the medium's flags follow the first entry while print is off.
  if (profile_list_ && user()) (void)state.resolve_print_media(profile_list_->getValue(), *user());
  return state;
}

}  // namespace lumidrex::ofx
