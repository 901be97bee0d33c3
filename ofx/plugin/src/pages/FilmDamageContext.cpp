/*
 * Declares the film damage controls on two pages and carries them into state.film_damage. The
 * global values are bound to the record through the table, but the parameters of the damage types
 * are not: this class keeps their handles by type name and copies them itself, in put_preset
 * towards the host and in update_state towards the state. The names built by type_param tie the
 * declarations to the handles. A preset replaces both groups, while "Custom" makes the page's own
 * type values count.
 */
#include "lumidrex/ofx/plugin/pages/FilmDamageContext.h"

#include "lumidrex/film/damage/ClearPatchCache.h"
#include "lumidrex/ofx/tool/ToolBits.h"
#include "lumidrex/state/RecordDefaults.h"

namespace lumidrex::ofx {
namespace {

using states::FilmDamage;

constexpr char selector_name[] = "filmDamageGlobalPresetSelector";
constexpr char enabled_name[] = "filmDamageEnabled";
constexpr char jitter_name[] = "filmDamageAmountJitter";
// Also the prefix of the damage type parameters' names. Hosts find saved values by parameter name,
// so changing it would cut existing projects off from those values.
constexpr char page_name[] = "filmDamageGroup";
// Index of the second page declared in damage_params, counted from zero. It has to follow if pages
// are added or reordered.
constexpr std::size_t custom_page = 1;

// The registered damage types with their default records, in registry order.
std::vector<states::PatchState> damage_types() { return states::record_defaults_source()->damage_type_records(); }

// For a type named "X" the suffix "_amount" gives "filmDamageGroupX_amount". Declaration and
// lookup both go through here, so they cannot drift apart.
std::string type_param(const states::PatchState& type, const char* suffix) { return page_name + type.name + suffix; }

float value_or_zero(const OFX::DoubleParam* param, double time) {
  return param ? static_cast<float>(param->getValueAtTime(time)) : 0.f;
}

// The Custom page: five parameters per damage type, which the page reads itself, and the
// global period, opacity and chromaticity, all shown only in "Custom". A preset drives them
// and the total amount.
void damage_params(ParamTable<FilmDamage>& t, const EffectContext& page) {
  const FilmDamage& d = t.defaults();
  t.page(page_name, "Film Damage", Labels::of("Film Damage"));
  t.page(std::string(page_name) + " / Custom", "Film Damage / Custom", Labels::of("Film Damage / Custom"));
  t.string_choice(selector_name, "Profile", "Choose Film Damage Profile");
  // These parameters get no record field, so the table's read and put do not carry them.
  // preset_driven() only adds them to the list whose visibility follows the selector.
  for (const auto& type : damage_types()) {
    const std::string amount_label = type.name + " Amount";
    // The record holds the amount as a float but the host as an integer, so a default of 12.7 is
    // cut to 12.
    t.int_slider(type_param(type, "_amount"), amount_label, amount_label, {}, {type.amount.min, type.amount.max})
        .default_value(static_cast<int>(type.amount.value))
        .on(custom_page)
        .preset_driven();
    t.slider(type_param(type, "_scale"), "Scale", type.name + " Scale", type.scale, 0.1f).on(custom_page).preset_driven();
    t.slider(type_param(type, "_size_balance"), "Size Balance", type.name + " Size Balance", type.size_balance, 0.1f)
        .on(custom_page)
        .preset_driven();
    t.slider(type_param(type, "_negative_balance"), "White-Black", type.name + " White-Black", type.negative_balance,
             0.1f)
        .on(custom_page)
        .preset_driven();
    t.toggle(type_param(type, "_enabled"), Labels::of(type.name + " Enabled"), {}, type.enabled)
        .on(custom_page)
        .preset_driven();
  }
  // Has no preset_driven(), unlike the global sliders below, so it stays in view when a preset is
  // chosen.
  t.slider("amountImpactDamageGroup", "Total Amount", "Total Amount", &FilmDamage::total_amount, 0.1f).from_preset();
  // The lower limit of 1 keeps the period from being set to zero frames. The upper limit is the
  // length in the default record.
  t.int_slider("filmDamageGlobalPeriod", "Global Period", "The Frequency of Amount Changing in Frames",
               &FilmDamage::period, {1, static_cast<double>(d.length)})
      .on(custom_page)
      .preset_driven()
      .from_preset();
  t.slider("filmDamageGlobalOpacity", "Global Opacity", "Global Opacity", &FilmDamage::opacity, 0.1f)
      .on(custom_page)
      .preset_driven()
      .from_preset();
  t.slider("filmDamageGlobalChromaticity", "Global Chromaticity", "Global Chromaticity", &FilmDamage::chromaticity,
           0.1f)
      .on(custom_page)
      .preset_driven()
      .from_preset();
  // Jitter takes its default through the same tool bit as the main switch, each with its own flag
  // from the record.
  t.toggle(jitter_name, {"Amount Jitter", "Amount Jitter", "Amount Jitter Enabled"}, &FilmDamage::amount_jitter,
           page.enabled_default(tool::film_damage, d.amount_jitter))
      .current();
  t.toggle(enabled_name, {"Enabled", "All Damage Enabled", "All Damage Enabled"}, &FilmDamage::enabled,
           page.enabled_default(tool::film_damage, d.enabled))
      .current();
}

}  // namespace

FilmDamageContext::FilmDamageContext(std::uint32_t tool_mask, std::uint32_t default_on_mask,
                                     std::shared_ptr<platform::User> user, OFX::ImageEffect* instance)
    : EffectContext(tool_mask, default_on_mask, std::move(user), instance),
      params_(*this, "FilmDamageContext", default_state().film_damage, [this](auto& t) { damage_params(t, *this); }),
      presets_(params_.take<OFX::StrChoiceParam>(selector_name),
               {"FilmDamage::selector: No profile repo found: %s",
                "FilmDamageContext::update_state: No profile found with id: %s"}) {
  // Without an instance there are no live parameters to take. The table built above is all that
  // describe needs.
  if (!instance) return;
  amount_jitter_ = params_.take<OFX::BooleanParam>(jitter_name);
  enabled_ = params_.take<OFX::BooleanParam>(enabled_name);
  // Walks the same list of types as damage_params, so the names asked for here are the ones
  // declared there.
  for (const auto& type : damage_types()) {
    DamageTypeParams params;
    params.amount = params_.take<OFX::IntParam>(type_param(type, "_amount"));
    params.scale = params_.take<OFX::DoubleParam>(type_param(type, "_scale"));
    params.size_balance = params_.take<OFX::DoubleParam>(type_param(type, "_size_balance"));
    params.negative_balance = params_.take<OFX::DoubleParam>(type_param(type, "_negative_balance"));
    params.enabled = params_.take<OFX::BooleanParam>(type_param(type, "_enabled"));
    damage_type_params_[type.name] = params;
  }
  custom_params_ = params_.preset_driven();
  // The defaults follow the default preset, as on the other preset pages.
  if (const auto* preset = presets_.fill()) put_preset(preset->profile, PresetTarget::defaults);
  // Needs both custom_params_ and the filled list, so it stays last.
  presets_.update_visibility(custom_params_);
}

FilmDamageContext::~FilmDamageContext() = default;

void FilmDamageContext::describe(OFX::ImageEffectDescriptor& desc) { params_.describe(desc); }

// Writes a preset to the host, either as defaults or as values: first the global parameters
// through the table, then the type parameters by name. Types the preset does not list keep what
// they had.
void FilmDamageContext::put_preset(const states::FilmDamage& preset, PresetTarget target) {
  params_.put(preset, target);
  for (const auto& type : preset.damage_types_locked()) {
    const auto found = damage_type_params_.find(type.name);
    // A preset may name a type that has no parameters on this page, and such a type is skipped.
    if (found == damage_type_params_.end()) continue;
    const DamageTypeParams& params = found->second;
    // Keyframes left from earlier animation would go on overriding the preset at other times, so
    // they are removed before the new values are set. Changing defaults leaves animation alone.
    if (target == PresetTarget::values)
      delete_keys(present({params.amount, params.scale, params.negative_balance, params.size_balance}));
    // Cut to a whole number in the same way as the declared default, so 12.7 is stored as 12.
    put(params.amount, static_cast<int>(type.amount.value), target);
    put(params.scale, type.scale.value, target);
    put(params.negative_balance, type.negative_balance.value, target);
    put(params.size_balance, type.size_balance.value, target);
    put(params.enabled, type.enabled, target);
  }
}

State FilmDamageContext::changed_param(State state, const OFX::InstanceChangedArgs& args, const std::string& name) {
  if (args.reason != OFX::eChangeUserEdit) return state;
  // Done on every user edit, whatever its name, so the visible sliders match the selector even if
  // the edit was to something else.
  presets_.update_visibility(custom_params_);
  if (name == enabled_name && enabled_) {
    state.film_damage.enabled = enabled_->getValue();
    // Switching the tool off also drops the cached patches. Turning it on leaves the cache alone.
    if (!state.film_damage.enabled) clear_patch_cache();
  }
  // Null when the edit picked no preset, and the sliders then keep their values. The lookup uses
  // the changed name, so it can tell the selector from other parameters.
  if (const auto* preset = presets_.chosen(name)) put_preset(preset->profile, PresetTarget::values);
  return state;
}

State FilmDamageContext::update_state(State state, double time) {
  states::FilmDamage& d = state.film_damage;
  // Runs before the parameters are read, because both the loop below and the table depend on its
  // result.
  const PresetUse use = presets_.apply(state);
  // Only "Custom" takes the type values from the page. Otherwise the type records stay as apply
  // left them, and the hidden sliders have no say.
  if (use == PresetUse::custom) {
    // The loop works on a copy of each record, so nothing changes in the state until
    // set_damage_type puts the copy back.
    for (states::PatchState type : d.damage_types_locked()) {
      const auto found = damage_type_params_.find(type.name);
      if (found == damage_type_params_.end()) continue;
      const DamageTypeParams& params = found->second;
      // A missing amount reads as zero, like the sliders below. It is handled apart because its
      // handle is an integer parameter.
      type.amount.value = params.amount ? static_cast<float>(params.amount->getValueAtTime(time)) : 0.f;
      type.scale.value = value_or_zero(params.scale, time);
      type.negative_balance.value = value_or_zero(params.negative_balance, time);
      type.size_balance.value = value_or_zero(params.size_balance, time);
      // Switches are read at their current value, the sliders above at the given time. A missing
      // switch leaves the type off.
      type.enabled = params.enabled && params.enabled->getValue();
      d.set_damage_type(type);
    }
  }
  // Adds the global values under the same preset result, so both groups follow one decision.
  params_.read(d, time, use);
  return state;
}

State FilmDamageContext::disable(State state, const OFX::InstanceChangedArgs&, const std::string&) {
  switch_off(enabled_);
  // Jitter has a switch of its own, which would otherwise stay on after the tool is disabled.
  switch_off(amount_jitter_);
  state.film_damage.enabled = false;
  state.film_damage.amount_jitter = false;
  return state;
}

}  // namespace lumidrex::ofx
