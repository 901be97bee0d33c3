/*
 * Declares the print and colour head controls, keeps the list of print profiles, and carries both
 * into state.print_options. The tool mask decides which of the parameters exist, so the methods
 * test the handles before using them. fill_profile_list copies the profiles from the registry into
 * the host's selector and into print_profiles_, where changed_param later looks up the chosen one.
 * update_state reads the table first and then resolves the selected medium, a step that depends on
 * the flags just read.
 */
#include "lumidrex/ofx/plugin/pages/FilmPrintContext.h"

#include <optional>

#include "lumidrex/ofx/support/Log.h"
#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {
namespace {

using states::Print;

constexpr char list_name[] = "printProfileList";
constexpr char download_name[] = "printDownloadButton";
constexpr char iso_name[] = "printIndexISO";
constexpr char hash_name[] = "printProfileHash";
constexpr char enabled_name[] = "printCorrectionEnabled";
constexpr char yellow_name[] = "slideColorHeadYellow";
constexpr char magenta_name[] = "slideColorHeadMagenta";
constexpr char cyan_name[] = "slideColorHeadCyan";
constexpr char gang_name[] = "colorHeadGang";
constexpr char color_head_enabled_name[] = "colorHeadEnabled";
// Index of the second page declared in print_params, counted from zero. Controls of the colour
// head name it to land there.
constexpr std::size_t color_head_page = 1;

// Kept for the host's project, never read by the page.
void define_hash(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor* page) {
  auto* hash = desc.defineIntParam(hash_name);
  hash->setLabels("Current Print Hash", "Current Print Hash", "Current Print Hash");
  hash->setDefault(0);
  hash->setAnimates(false);
  hash->setIsSecret(true);
  hash->setEvaluateOnChange(true);
  page->addChild(*hash);
}

// The print page with film breath or the print bit, its medium list only with the print media
// bit too; the colour head page with film breath or the colour head bit. Without its page an
// Enabled switch leaves its tool off.
void print_params(ParamTable<Print>& t, const EffectContext& page) {
  const Print& d = t.defaults();
  const auto mask = page.tool_mask();
  // With the film breath bit alone, print and head are both true but media is false. With the
  // print media bit alone, print is false, and that makes media false too.
  const bool print = tool::any(mask, tool::print | tool::film_breath);
  const bool media = print && tool::any(mask, tool::print_media);
  const bool head = tool::any(mask, tool::color_head | tool::film_breath);

  t.page("printCorrectionGroup", "Print Options", Labels::of("Print")).when(print);
  t.string_choice(list_name, "Profile", "Choose Print Profile").when(media);
  t.button(download_name, "Download Profiles").secret().when(media);
  t.slider(iso_name, "Target White", "Target White", [](auto& p) -> auto& { return p.print_media.iso_index; },
           states::iso_index_bounds, 0.01)
      .default_value(0.0)
      .when(media);
  // Declared by its own function and not read, so it has no field in the record.
  t.own(hash_name, ParamType::integer, define_hash).when(media).declared_only();
  t.slider("printCorrectionExposure", "Exposure (Ev)", "Apply film positive slide Exposure correction",
           &Print::exposure, states::print_exposure_bounds, 0.01)
      .when(print);
  t.slider("printCorrectionContrast", "Tonal Contrast", "Apply film positive slide Contrast correction",
           &Print::tonal_contrast, 1.0)
      .when(print);
  t.slider("printCorrectionColorDensity", "Color Density", "Apply film positive slide Color Density correction",
           &Print::color_density, 1.0)
      .when(print);
  t.slider("printCorrectionSaturation", "Saturation", "Apply film saturation correction", &Print::saturation, 1.0)
      .when(print);
  // Without the print page this reads as zero, so a value in the incoming state cannot keep it on.
  t.toggle("printCorrectionFilmEmulation", Labels::of("Analogue Range Limiter"), &Print::print_film_emulation,
           d.print_film_emulation)
      .current()
      .zero_when_absent()
      .when(print);
  t.toggle(enabled_name, Labels::of("Enabled"), &Print::enabled, d.enabled).current().zero_when_absent().when(print);

  t.page("colorHeadGroup", "YMC Color Head", {"Color Head", "YMC CH", "Color Head"}).when(head);
  // Puts the page index and the build condition in one place, so a slider added through it cannot
  // miss either of them. The switches of this page have to state both themselves.
  const auto head_slider = [&](const char* name, const char* label, const char* hint, auto access) {
    t.slider(name, label, hint, access, 1.0).on(color_head_page).when(head);
  };
  head_slider(yellow_name, "Yellow - Blue", "Apply Yellow Filter", [](auto& p) -> auto& { return p.color_head.yellow; });
  head_slider(magenta_name, "Magenta - Green", "Apply Magenta Filter",
              [](auto& p) -> auto& { return p.color_head.magenta; });
  head_slider(cyan_name, "Cyan - Red", "Apply Cyan Filter", [](auto& p) -> auto& { return p.color_head.cyan; });
  t.toggle(gang_name, {"Gang", "Gang", "Gang Filters"}, [](auto& p) -> auto& { return p.color_head.colors_gang; },
           d.color_head.colors_gang)
      .current()
      .on(color_head_page)
      .when(head);
  head_slider("colorHeadShadowsHue", "Shadows Tone", "Shadow Tone", [](auto& p) -> auto& { return p.toning.shadows; });
  head_slider("colorHeadMidtonesHue", "Midtones Tone", "Midtones Tone",
              [](auto& p) -> auto& { return p.toning.midtones; });
  head_slider("colorHeadHighlightsHue", "Highlights Tone", "Highlight Tone",
              [](auto& p) -> auto& { return p.toning.highlights; });
  head_slider("colorHeadPreserveExposure", "Preserve Exposure", "Preserve Exposure",
              [](auto& p) -> auto& { return p.color_head.preserve_exposure; });
  head_slider("colorHeadImpact", "Impact", "CH Impact", [](auto& p) -> auto& { return p.color_head.blending.opacity; });
  // The only switch of the page whose animation stays the host's default.
  t.boolean(color_head_enabled_name, {"Enabled", "Enabled", "Enable Color Head"},
            [](auto& p) -> auto& { return p.color_head.enabled; },
            page.enabled_default(tool::color_head, d.color_head.enabled))
      .evaluate_on_change(true)
      .current()
      .zero_when_absent()
      .on(color_head_page)
      .when(head);
}

}  // namespace

FilmPrintContext::FilmPrintContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                   std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "FilmPrintContext", default_state().print_options, [this](auto& t) { print_params(t, *this); }) {
  // The mask may leave out the parameters behind these handles, so code added here has to allow
  // for null.
  profile_list_ = params_.take<OFX::StrChoiceParam>(list_name);
  download_button_ = params_.take<OFX::PushButtonParam>(download_name);
  iso_index_ = params_.take<OFX::DoubleParam>(iso_name);
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
  yellow_ = params_.take<OFX::DoubleParam>(yellow_name);
  magenta_ = params_.take<OFX::DoubleParam>(magenta_name);
  cyan_ = params_.take<OFX::DoubleParam>(cyan_name);
  gang_ = params_.take<OFX::BooleanParam>(gang_name);
  color_head_enabled_ = params_.take<OFX::BooleanParam>(color_head_enabled_name);
  // Has to come last, because it uses the selector, button and Target White handles taken above.
  fill_profile_list();
}

void FilmPrintContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

// Rebuilds the selector from the registry and tries to keep the current choice. It runs at
// construction and again from update_profiles, so it must cope with a selector that already has
// options and a value.
void FilmPrintContext::fill_profile_list() {
  if (!profile_list_) return;
  // Without a user the list cannot be loaded. The existing options and the current value are left
  // as they are.
  if (!user()) {
    OFX::Log::error(true, "Print Film profiles db error: user container is null");
    return;
  }
  // The registry swaps its whole list in and hands out copies, so a refill by another instance
  // never shows here as a part of a list.
  auto& registry = transform_registry();
  // The download button is shown only when this call returns 0. With a count of 3, none_added is
  // false and the button is hidden.
  const bool none_added = registry.add_print_profiles(*user()) == 0;
  // The page keeps this copy, so later lookups search the same entries the selector shows, even if
  // the registry has changed since.
  print_profiles_ = registry.entries();
  if (download_button_) download_button_->setIsSecret(!none_added);

  // Has to be read before the options are cleared, since the selection may not survive that.
  const std::string remembered = profile_list_->getValue();
  profile_list_->resetOptions();
  std::optional<std::size_t> position;
  for (std::size_t i = 0; i < print_profiles_.size(); ++i) {
    const auto& entry = print_profiles_[i];
    profile_list_->appendOption(entry.id, entry.name);
    // Set again once its option exists. The first match wins, so a second entry with the same id
    // does not move the position.
    if (!position && entry.id == remembered) {
      profile_list_->setValue(entry.id);
      position = i;
    }
  }

  // Locked until an entry is known. If the list is empty, the return below leaves it that way.
  if (iso_index_) iso_index_->setEnabled(false);
  if (print_profiles_.empty()) return;
  profile_list_->setDefault(print_profiles_.front().id);
  // The remembered profile is gone or was never set, so the first entry is taken. With entries a
  // and b, a remembered b gives position 1, while a remembered z selects a and gives position 0.
  if (!position) {
    profile_list_->setValue(print_profiles_.front().id);
    position = 0;
  }
  // position holds an index by now, either from the loop or from the fallback, and the list is not
  // empty.
  if (iso_index_) iso_index_->setEnabled(print_profiles_[*position].has_iso_index);
}

State FilmPrintContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  if (enabled_) enabled_->setValue(false);
  if (color_head_enabled_) color_head_enabled_->setValue(false);
  auto& p = state.print_options;
  p.enabled = false;
  p.color_head.enabled = false;
  // Toning has no switch of its own and follows the colour head, here as in update_state.
  p.toning.enabled = false;
  return state;
}

// Returns true if the name was a ganged control and has been dealt with, which lets changed_param
// stop there. The caller has already checked that Gang is on.
bool FilmPrintContext::gang_sliders(const std::string& name, double time) {
  // The order must match the defaults array below, because both are walked with the same index.
  OFX::DoubleParam* const sliders[] = {yellow_, magenta_, cyan_};
  // Gang was just turned on, so the three filters go back to their defaults instead of one of them
  // imposing its value on the others.
  if (name == gang_name) {
    const auto& head = default_state().print_options.color_head;
    const float defaults[] = {head.yellow.value, head.magenta.value, head.cyan.value};
    for (std::size_t i = 0; i < 3; ++i)
      if (sliders[i]) sliders[i]->setValue(defaults[i]);
    return true;
  }
  // Stays null for other names, such as the tone sliders, and for a filter that was not built. The
  // result is then false and the caller goes on.
  OFX::DoubleParam* moved = nullptr;
  if (name == yellow_name) moved = yellow_;
  else if (name == magenta_name) moved = magenta_;
  else if (name == cyan_name) moved = cyan_;
  if (!moved) return false;
  const double value = moved->getValueAtTime(time);
  // Moving yellow to 12 sets magenta and cyan to 12. The moved slider is skipped, as it already
  // has the value.
  for (auto* slider : sliders)
    if (slider && slider != moved) slider->setValue(value);
  return true;
}

State FilmPrintContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  // The host reports the values set here back as plug-in edits, which must not gang again.
  if (args.reason != OFX::eChangeUserEdit) return state;
  // When Gang is off, or the name is not a ganged one, control goes on to the profile list below.
  if (gang_ && gang_->getValue() && gang_sliders(name, args.time)) return state;
  if (name != list_name || !profile_list_) return state;

  const std::string id = profile_list_->getValue();
  OFX::Log::print("Print Film profile[%s] is changed", id.c_str());
  // Looks for the chosen id among the entries the list was filled with and stops at the first
  // match. An id that is not found changes nothing.
  for (const auto& entry : print_profiles_) {
    if (entry.id != id) continue;
    if (iso_index_) {
      iso_index_->setEnabled(entry.has_iso_index);
      // A new medium with an index starts from the default Target White, not from the value set
      // for the one before. For a medium without an index, the slider is locked and its value
      // stays.
      if (entry.has_iso_index) iso_index_->setValue(default_state().print_options.print_media.iso_index);
    }
    break;
  }
  return state;
}

State FilmPrintContext::update_profiles(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  // The selection is kept if its profile is still listed. The state is passed through unchanged,
  // and the new medium reaches it at the next update_state.
  fill_profile_list();
  return state;
}

State FilmPrintContext::update_state(State state, double time) {
  auto& p = state.print_options;
  params_.read(p, time);
  // Must follow the read, which has just set the colour head's flag. Toning is not switched by a
  // parameter of its own.
  p.toning.enabled = p.color_head.enabled;
  // After enabled: the medium's flags follow the first entry while print is off.
  if (profile_list_ && user()) (void)state.resolve_print_media(profile_list_->getValue(), *user());
  return state;
}

}  // namespace lumidrex::ofx
