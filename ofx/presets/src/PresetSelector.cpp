/*
 * Answers a page's questions about its preset choice from one borrowed preset list. What is
 * offered and what is selected by default go through one filter that wants a resolvable id and a
 * name, while choosing and rendering look the id up directly, so a stored id still works when its
 * preset has no name. Without a list, everything falls back to the custom entry. Only the render
 * step keeps state between calls, to avoid repeating an error.
 */
#include "lumidrex/ofx/presets/PresetSelector.h"

#include <utility>

namespace lumidrex::ofx {

template <class List>
PresetSelector<List>::PresetSelector(const PresetRepository<List>& repository, Messages messages, PresetLog log)
    : messages_(std::move(messages)), log_(std::move(log)) {
  const auto list = repository.list(default_preset_kind);
  if (list) {
    // Only the pointer is kept, so the list must outlive the selector.
    list_ = *list;
  } else {
    write_preset_log(log_, PresetLogLevel::error, fill_message(messages_.missing_list, list.error().message()));
  }
}

// The preset offered under id: the one the index resolves it to, when it has an id and a name.
template <class List>
const typename PresetSelector<List>::Item* PresetSelector<List>::offered(std::string_view id) const {
  if (!list_ || id.empty() || id == custom_preset_id) return nullptr;
  const auto item = find_profile(*list_, id);
  // If the preset an id resolves to has no name, the id is not offered, even when an earlier
  // duplicate has one.
  return item && !(*item)->name.empty() ? *item : nullptr;
}

template <class List>
std::vector<SelectorOption> PresetSelector<List>::options() const {
  std::vector<SelectorOption> options{{custom_preset_id, custom_preset_label}};
  if (!list_) return options;
  for (const auto& item : list_->profiles) {
    const Item* resolved = offered(item.id);
    if (!resolved) continue;
    bool listed = false;
    for (const auto& option : options) listed = listed || option.id == item.id;
    // Two presets with id "a", named "Soft" then "Hard", give one entry at the first one's place,
    // labelled "Hard".
    if (!listed) options.push_back({item.id, resolved->name});
  }
  return options;
}

template <class List>
std::string PresetSelector<List>::default_id() const {
  if (!list_) return custom_preset_id;
  // The file's default counts only if it is offered; otherwise the first offered preset in file
  // order is taken.
  if (offered(list_->default_id)) return list_->default_id;
  for (const auto& item : list_->profiles) {
    if (offered(item.id)) return item.id;
  }
  return custom_preset_id;
}

template <class List>
const typename PresetSelector<List>::Item* PresetSelector<List>::default_item() const {
  // When default_id() falls back to "custom", offered() refuses that id and the result is null.
  return offered(default_id());
}

template <class List>
std::string PresetSelector<List>::initial_value(std::string_view current) const {
  // A stored value is kept even if it names no preset; apply() then reports it.
  return current.empty() ? default_id() : std::string(current);
}

template <class List>
bool PresetSelector<List>::is_custom(std::string_view value) const {
  return !list_ || value.empty() || value == custom_preset_id;
}

template <class List>
const typename PresetSelector<List>::Item* PresetSelector<List>::choose(std::string_view value) const {
  // This test also covers a null list_, which the next line dereferences.
  if (is_custom(value)) return nullptr;
  const auto item = find_profile(*list_, value);
  return item ? *item : nullptr;
}

template <class List>
PresetUse PresetSelector<List>::apply(State& state, std::string_view value) {
  if (is_custom(value)) return PresetUse::custom;
  const auto item = find_profile(*list_, value);
  if (!item) {
    // Rendering calls this repeatedly, so an unknown id is logged once in a row. Only the last one
    // is remembered: failing with a, b, a logs three lines.
    if (reported_id_ != value) {
      reported_id_ = std::string(value);
      write_preset_log(log_, PresetLogLevel::error, fill_message(messages_.not_found, value));
    }
    return PresetUse::failed;
  }
  // After a success, an id that failed before is logged again if it fails later.
  reported_id_.reset();
  apply_preset_record(state, (*item)->profile);
  return PresetUse::preset;
}

// The member templates are defined in this source file, so a tool's selector links elsewhere only
// if its list type is instantiated here.
template class PresetSelector<states::BloomProfileList>;
template class PresetSelector<states::FilmBreathProfileList>;
template class PresetSelector<states::FilmDamageProfileList>;
template class PresetSelector<states::GateWeaveProfileList>;
template class PresetSelector<states::GrainProfileList>;
template class PresetSelector<states::HalationProfileList>;

}  // namespace lumidrex::ofx
