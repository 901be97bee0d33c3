#include "lumidrex/ofx/plugin/pages/FilmProfileContext.h"

#include "lumidrex/catalogue/film/ProfileStorage.h"
#include "lumidrex/core/User.h"
#include "lumidrex/ofx/plugin/ParamHelpers.h"
#include "lumidrex/ofx/plugin/pages/PageParts.h"
#include "lumidrex/ofx/support/Log.h"

namespace lumidrex::ofx {
namespace {

constexpr char download_name[] = "filmDownloadButton";
constexpr char list_name[] = "profileList";
constexpr char iso_name[] = "indexISO";
constexpr char enabled_name[] = "profileEnabled";
constexpr char contrast_name[] = "developerContrastGain";
constexpr char midtone_name[] = "developerContrastBase";
constexpr char color_contrast_name[] = "developerContrastColor";
constexpr char color_boost_name[] = "developerColorBoost";
constexpr char developer_enabled_name[] = "developerEnabled";

constexpr char list_hint[] = "Choose Film Profile";
constexpr char placeholder_id[] = "update_profiles";
constexpr std::uint32_t film_bit = 0x8;
constexpr std::uint32_t developer_bit = 0x80000;

}  // namespace

FilmProfileContext::FilmProfileContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                       std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance) {
  download_button_ = fetch<OFX::PushButtonParam>(download_name);
  profile_list_ = fetch<OFX::StrChoiceParam>(list_name);
  iso_index_ = fetch<OFX::DoubleParam>(iso_name);
  enabled_ = fetch<OFX::BooleanParam>(enabled_name);
  developer_contrast_ = fetch<OFX::DoubleParam>(contrast_name);
  developer_midtone_ = fetch<OFX::DoubleParam>(midtone_name);
  developer_color_contrast_ = fetch<OFX::DoubleParam>(color_contrast_name);
  developer_color_boost_ = fetch<OFX::DoubleParam>(color_boost_name);
  developer_enabled_ = fetch<OFX::BooleanParam>(developer_enabled_name);
  fill_profile_list();
}

void FilmProfileContext::describe(OFX::ImageEffectDescriptor& desc) {
  const State& d = default_state();
  auto* page = define_page(desc, "profilesGroup", "Lumidrex Film Profiles", {"Film", "Film", "Film"});
  define_string_choice(desc, list_name, "Profile", list_hint, page, nullptr);
  define_button(desc, page, download_name, "Download Profiles")->setIsSecret(true);
  define_double_slider(desc, iso_name, "Push/Pull (Ev)", "Apply Film Pull/Push Correction", page, nullptr, 0.0, -2.0,
                       2.0, 0.01, true);
  define_switch(desc, page, enabled_name, {"Enabled", "Enabled", "Enabled"}, enabled_default(film_bit, d.film.enabled));

  if ((tool_mask() & developer_bit) == 0) return;
  const auto& dev = d.input.developer;
  auto* developer = define_page(desc, "developerGroup", "Film Developer Preparation",
                                {"Film Developer", "Developer", "Film Developer Preparation"});
  const auto slider = [&](const char* name, const char* label, const RangeValue& r) {
    define_double_slider(desc, name, label, label, developer, nullptr, r.value, r.min, r.max, 0.1, true);
  };
  slider(contrast_name, "Contrast Boost", dev.contrast);
  slider(midtone_name, "Gamma Correction", dev.midtone_point);
  slider(color_contrast_name, "Color Separation", dev.color_contrast);
  slider(color_boost_name, "Color Boost", dev.color_boost);
  define_switch(desc, developer, developer_enabled_name, {"Enabled", "Enabled", "Enabled"},
                enabled_default(developer_bit, dev.enabled));
}

void FilmProfileContext::fill_profile_list() {
  if (!profile_list_) return;
  if (!user()) {
    OFX::Log::error(true, "Profiles db error: user container is null");
    return;
  }
  const auto storage = user()->get_film_storage();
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

  if (default_profile_id_.empty()) {
    if (const auto film = storage->get_profile(default_film_id, -1)) default_profile_id_ = film->id;
  }
  for (const auto& id : ids) {
    if (const auto profile = storage->get_profile(id, -1)) profile_list_->appendOption(id, profile->caption);
  }
  profile_list_->setHint(list_hint);
  profile_list_->setDefault(default_profile_id_);
  profile_list_->setEnabled(true);

  std::string current = profile_list_->getValue();
  if (current.empty()) current = default_profile_id_;
  if (const auto profile = storage->get_profile(current, -1); profile && storage->get_profile_index(profile->id) >= 0)
    profile_list_->setValue(profile->id);
  if (download_button_) download_button_->setIsSecret(true);
}

State FilmProfileContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  if (enabled_) enabled_->setValue(false);
  if (developer_enabled_) developer_enabled_->setValue(false);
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

State FilmProfileContext::update_state(State state, double time) {
  // An id the storage lacks is kept in the record as it is.
  if (profile_list_ && user()) (void)state.resolve_film_profile(profile_list_->getValue(), *user());
  if (enabled_) state.film.enabled = enabled_->getValueAtTime(time);
  if (iso_index_) state.film.iso_index = static_cast<float>(iso_index_->getValueAtTime(time));
  auto& dev = state.input.developer;
  if (developer_contrast_) write_value(dev.contrast, developer_contrast_->getValueAtTime(time));
  if (developer_midtone_) write_value(dev.midtone_point, developer_midtone_->getValueAtTime(time));
  if (developer_color_contrast_) write_value(dev.color_contrast, developer_color_contrast_->getValueAtTime(time));
  if (developer_color_boost_) write_value(dev.color_boost, developer_color_boost_->getValueAtTime(time));
  if (developer_enabled_) dev.enabled = developer_enabled_->getValueAtTime(time);
  return state;
}

}  // namespace lumidrex::ofx
