#include "lumidrex/ofx/plugin/pages/FilmDamageContext.h"

#include "lumidrex/film/damage/ClearPatchCache.h"
#include "lumidrex/state/RecordDefaults.h"

namespace lumidrex::ofx {
namespace {

constexpr char selector_name[] = "filmDamageGlobalPresetSelector";
constexpr char enabled_name[] = "filmDamageEnabled";
constexpr char page_name[] = "filmDamageGroup";

// The registered damage types with their default records, in registry order.
std::vector<states::PatchState> damage_types() { return states::record_defaults_source()->damage_type_records(); }

std::string type_param(const states::PatchState& type, const char* suffix) { return page_name + type.name + suffix; }

float value_or_zero(const OFX::DoubleParam* param, double time) {
  return param ? static_cast<float>(param->getValueAtTime(time)) : 0.f;
}

}  // namespace

FilmDamageContext::FilmDamageContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                     std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      presets_(fetch<OFX::StrChoiceParam>(selector_name),
               {"FilmDamage::selector: No profile repo found: %s",
                "FilmDamageContext::update_state: No profile found with id: %s"}) {
  if (!instance) return;
  total_amount_ = fetch<OFX::DoubleParam>("amountImpactDamageGroup");
  period_ = fetch<OFX::IntParam>("filmDamageGlobalPeriod");
  amount_jitter_ = fetch<OFX::BooleanParam>("filmDamageAmountJitter");
  enabled_ = fetch<OFX::BooleanParam>(enabled_name);
  opacity_ = fetch<OFX::DoubleParam>("filmDamageGlobalOpacity");
  chromaticity_ = fetch<OFX::DoubleParam>("filmDamageGlobalChromaticity");
  custom_params_ = present({period_, opacity_, chromaticity_});
  for (const auto& type : damage_types()) {
    DamageTypeParams params;
    params.amount = fetch<OFX::IntParam>(type_param(type, "_amount"));
    params.scale = fetch<OFX::DoubleParam>(type_param(type, "_scale"));
    params.size_balance = fetch<OFX::DoubleParam>(type_param(type, "_size_balance"));
    params.negative_balance = fetch<OFX::DoubleParam>(type_param(type, "_negative_balance"));
    params.enabled = fetch<OFX::BooleanParam>(type_param(type, "_enabled"));
    damage_type_params_[type.name] = params;
    for (auto* param : present({params.amount, params.scale, params.size_balance, params.negative_balance,
                                params.enabled}))
      custom_params_.push_back(param);
  }
  // The defaults follow the default preset, as on the other preset pages.
  if (const auto* preset = presets_.fill()) put_preset(preset->profile, PresetTarget::defaults);
  presets_.update_visibility(custom_params_);
}

FilmDamageContext::~FilmDamageContext() = default;

void FilmDamageContext::describe(OFX::ImageEffectDescriptor& desc) {
  const states::FilmDamage& d = default_state().film_damage;
  auto* page = define_page(desc, page_name, "Film Damage", "Film Damage", "Film Damage", "Film Damage");
  const std::string custom_label = "Film Damage / Custom";
  auto* custom = define_page(desc, std::string(page_name) + " / Custom", custom_label, custom_label, custom_label,
                             custom_label);
  define_string_choice(desc, selector_name, "Profile", "Choose Film Damage Profile", page, nullptr);
  for (const auto& type : damage_types()) {
    const std::string amount_label = type.name + " Amount";
    define_int_slider(desc, type_param(type, "_amount"), amount_label, amount_label, custom, nullptr,
                      static_cast<int>(type.amount.value), static_cast<int>(type.amount.min),
                      static_cast<int>(type.amount.max), true);
    define_range_slider(desc, type_param(type, "_scale"), "Scale", type.name + " Scale", custom, type.scale, 0.1f);
    define_range_slider(desc, type_param(type, "_size_balance"), "Size Balance", type.name + " Size Balance", custom,
                        type.size_balance, 0.1f);
    define_range_slider(desc, type_param(type, "_negative_balance"), "White-Black", type.name + " White-Black",
                        custom, type.negative_balance, 0.1f);
    const std::string enabled_label = type.name + " Enabled";
    define_switch(desc, type_param(type, "_enabled"), enabled_label, enabled_label, enabled_label, type.enabled,
                  custom);
  }
  define_range_slider(desc, "amountImpactDamageGroup", "Total Amount", "Total Amount", page, d.total_amount, 0.1f);
  define_int_slider(desc, "filmDamageGlobalPeriod", "Global Period", "The Frequency of Amount Changing in Frames",
                    custom, nullptr, d.period, 1, d.length, true);
  define_range_slider(desc, "filmDamageGlobalOpacity", "Global Opacity", "Global Opacity", custom, d.opacity, 0.1f);
  define_range_slider(desc, "filmDamageGlobalChromaticity", "Global Chromaticity", "Global Chromaticity", custom,
                      d.chromaticity, 0.1f);
  define_switch(desc, "filmDamageAmountJitter", "Amount Jitter", "Amount Jitter", "Amount Jitter Enabled",
                enabled_default(0x100000, d.amount_jitter), page);
  define_switch(desc, enabled_name, "Enabled", "All Damage Enabled", "All Damage Enabled",
                enabled_default(0x100000, d.enabled), page);
}

void FilmDamageContext::put_preset(const states::FilmDamage& preset, PresetTarget target) {
  put(total_amount_, preset.total_amount.value, target);
  put(period_, preset.period, target);
  put(chromaticity_, preset.chromaticity.value, target);
  put(opacity_, preset.opacity.value, target);
  for (const auto& type : preset.damage_types_locked()) {
    const auto found = damage_type_params_.find(type.name);
    if (found == damage_type_params_.end()) continue;
    const DamageTypeParams& params = found->second;
    if (target == PresetTarget::values)
      delete_keys(present({params.amount, params.scale, params.negative_balance, params.size_balance}));
    put(params.amount, static_cast<int>(type.amount.value), target);
    put(params.scale, type.scale.value, target);
    put(params.negative_balance, type.negative_balance.value, target);
    put(params.size_balance, type.size_balance.value, target);
    put(params.enabled, type.enabled, target);
  }
}

State FilmDamageContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit) return state;
  presets_.update_visibility(custom_params_);
  if (name == enabled_name && enabled_) {
    state.film_damage.enabled = enabled_->getValue();
    if (!state.film_damage.enabled) clear_patch_cache();
  }
  if (const auto* preset = presets_.chosen(name)) put_preset(preset->profile, PresetTarget::values);
  return state;
}

State FilmDamageContext::update_state(State state, double time) {
  states::FilmDamage& d = state.film_damage;
  if (presets_.apply(state) == PresetUse::custom) {
    for (states::PatchState type : d.damage_types_locked()) {
      const auto found = damage_type_params_.find(type.name);
      if (found == damage_type_params_.end()) continue;
      const DamageTypeParams& params = found->second;
      type.amount.value = params.amount ? static_cast<float>(params.amount->getValueAtTime(time)) : 0.f;
      type.scale.value = value_or_zero(params.scale, time);
      type.negative_balance.value = value_or_zero(params.negative_balance, time);
      type.size_balance.value = value_or_zero(params.size_balance, time);
      type.enabled = params.enabled && params.enabled->getValue();
      d.set_damage_type(type);
    }
  }
  read_at(opacity_, time, d.opacity);
  read_at(period_, time, d.period);
  read_at(total_amount_, time, d.total_amount);
  read_at(chromaticity_, time, d.chromaticity);
  read_current(amount_jitter_, d.amount_jitter);
  d.enabled = enabled_ && enabled_->getValue();
  return state;
}

State FilmDamageContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  switch_off(amount_jitter_);
  state.film_damage.enabled = false;
  state.film_damage.amount_jitter = false;
  return state;
}

}  // namespace lumidrex::ofx
