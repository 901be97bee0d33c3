/*
 * Declares the film and developer pages, offers the storage's film profiles in a list and carries
 * the page's values into the state. The constructor builds the parameter table, takes the handles
 * and fills the list; update_profiles runs the same fill again. From then on update_state resolves
 * the chosen profile and reads the table over the result. An absent or empty storage leaves one
 * disabled placeholder in the list and shows the download button.
 */
#include "lumidrex/ofx/plugin/pages/FilmProfileContext.h"

#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/core/User.h"
#include "lumidrex/ofx/support/Log.h"
#include "lumidrex/ofx/tool/ToolBits.h"
#include "lumidrex/catalogue/film/ProfileStorage.h"

namespace lumidrex::ofx {
namespace {

// Four of these names serve twice: profile_params declares under them and the constructor takes
// its handles by them. Hosts also save values under parameter names, so a renamed one no longer
// finds its value in existing projects.
constexpr char download_name[] = "filmDownloadButton";
constexpr char list_name[] = "profileList";
constexpr char iso_name[] = "indexISO";
constexpr char enabled_name[] = "profileEnabled";
constexpr char developer_enabled_name[] = "developerEnabled";

constexpr char list_hint[] = "Choose Film Profile";
constexpr char placeholder_id[] = "update_profiles";
constexpr std::size_t developer_page = 1;

// The film page writes the film record, the developer page (only with its tool bit) the
// developer record of the input.
void profile_params(ParamTable<State>& t, const EffectContext& page) {
  const State& d = t.defaults();
  t.page("profilesGroup", "Lumidrex Film Profiles", Labels::of("Film"));
  t.string_choice(list_name, "Profile", list_hint);
  t.button(download_name, "Download Profiles").secret();
  // The accessor is generic so that one lambda gives a const or a writable reference, depending on
  // the record it is handed.
  t.slider(iso_name, "Push/Pull (Ev)", "Apply Film Pull/Push Correction", [](auto& s) -> auto& { return s.film.iso_index; },
           states::iso_index_bounds, 0.01)
      .default_value(0.0);
  t.toggle(enabled_name, Labels::of("Enabled"), [](auto& s) -> auto& { return s.film.enabled; },
           page.enabled_default(tool::film_profile, d.film.enabled));

  const bool developer = tool::any(page.tool_mask(), tool::developer);
  t.page("developerGroup", "Film Developer Preparation", {"Film Developer", "Developer", "Film Developer Preparation"})
      .when(developer);
  t.slider("developerContrastGain", "Contrast Boost", "Contrast Boost",
           [](auto& s) -> auto& { return s.input.developer.contrast; }, 0.1)
      .on(developer_page)
      .when(developer);
  t.slider("developerContrastBase", "Gamma Correction", "Gamma Correction",
           [](auto& s) -> auto& { return s.input.developer.midtone_point; }, 0.1)
      .on(developer_page)
      .when(developer);
  t.slider("developerContrastColor", "Color Separation", "Color Separation",
           [](auto& s) -> auto& { return s.input.developer.color_contrast; }, 0.1)
      .on(developer_page)
      .when(developer);
  t.slider("developerColorBoost", "Color Boost", "Color Boost",
           [](auto& s) -> auto& { return s.input.developer.color_boost; }, 0.1)
      .on(developer_page)
      .when(developer);
  t.toggle(developer_enabled_name, Labels::of("Enabled"), [](auto& s) -> auto& { return s.input.developer.enabled; },
           page.enabled_default(tool::developer, d.input.developer.enabled))
      .on(developer_page)
      .when(developer);
}

}  // namespace

// The base has to be complete before params_, because the table callback asks this page for its
// tool mask and enabled defaults. The list is filled last, through the handles taken just before.
FilmProfileContext::FilmProfileContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                       std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "FilmProfileContext", default_state(), [this](auto& t) { profile_params(t, *this); }) {
  download_button_ = params_.take<OFX::PushButtonParam>(download_name);
  profile_list_ = params_.take<OFX::StrChoiceParam>(list_name);
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
  developer_enabled_ = params_.take<OFX::BooleanParam>(developer_enabled_name);
  fill_profile_list();
}

void FilmProfileContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

// Rebuilds the whole list on each call. Without a user the old options stay, since that return
// comes before the reset.
void FilmProfileContext::fill_profile_list() {
  if (!profile_list_) return;
  if (!user()) {
    OFX::Log::error(true, "Profiles db error: user container is null");
    return;
  }
  const auto storage = user()->get_film_storage();
  // A null storage gives no ids and so ends in the empty branch below, which is why the code after
  // that branch uses storage without another test.
  const auto ids = storage ? storage->get_profile_ids(-1) : std::vector<std::string>{};
  // Earlier options go first, so that a refill of an empty database offers one placeholder.
  profile_list_->resetOptions();
  if (ids.empty()) {
    profile_list_->appendOption(placeholder_id, "Update Profiles");
    profile_list_->setHint("Check updates to download profiles");
    profile_list_->setDefault(placeholder_id);
    profile_list_->setEnabled(false);
    if (download_button_) download_button_->setIsSecret(false);
    OFX::Log::error(true, "Profiles db is empty: user container path: %s", user()->get_film_lut_dir(false).c_str());
    return;
  }

  // Looked up until found, then kept. If the storage lacks the default, the id stays empty and the
  // next refill tries again.
  if (default_profile_id_.empty()) {
    if (const auto film = storage->get_profile(default_film_id, -1)) default_profile_id_ = film->id;
  }
  // An id whose profile cannot be loaded is skipped, so the list can be shorter than ids.
  for (const auto& id : ids) {
    if (const auto profile = storage->get_profile(id, -1)) profile_list_->appendOption(id, profile->caption);
  }
  profile_list_->setHint(list_hint);
  profile_list_->setDefault(default_profile_id_);
  profile_list_->setEnabled(true);

  // Selects again after the refill: the current value, or the default if that is empty. A profile
  // that the storage cannot load, or whose index is negative, leaves the parameter's value
  // untouched.
  std::string current = profile_list_->getValue();
  if (current.empty()) current = default_profile_id_;
  if (const auto profile = storage->get_profile(current, -1); profile && storage->get_profile_index(profile->id) >= 0)
    profile_list_->setValue(profile->id);
  if (download_button_) download_button_->setIsSecret(true);
}

// Turns off both the parameters and the passed state, so that the result is already off before the
// next update_state reads the page.
State FilmProfileContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  switch_off(developer_enabled_);
  state.film.enabled = false;
  state.input.developer.enabled = false;
  return state;
}

State FilmProfileContext::changed_param(State state, const OFX::InstanceChangedArgs&, const std::string& name) {
  if (name == list_name && profile_list_ && !default_profile_id_.empty())
    profile_list_->setDefault(default_profile_id_);
  return state;
}

State FilmProfileContext::update_profiles(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  fill_profile_list();
  return state;
}

// The profile is resolved before the table is read, so where both write a field the page's value
// stands. The lookup's result is dropped: a failure does not stop the read.
State FilmProfileContext::update_state(State state, double time) {
  // An id the storage lacks is kept in the record as it is.
  if (profile_list_ && user()) (void)state.resolve_film_profile(profile_list_->getValue(), *user());
  params_.read(state, time);
  return state;
}

}  // namespace lumidrex::ofx
