#pragma once
// The preset selector of a tool page, without the host: which options it offers, which one a
// new page selects, what choosing one sets and what a render takes from it.
//
// A page makes one selector over the tool's repository when it is built, fills its string
// choice from options() and default_id(), takes its parameter defaults from default_item(),
// hides its preset-driven parameters unless is_custom(value), sets them from choose(value) on
// a user edit and calls apply(state, value) in update_state.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumidrex/core/Error.h"
#include "lumidrex/ofx/presets/PresetLog.h"
#include "lumidrex/ofx/presets/ToolPresets.h"

namespace lumidrex::ofx {

struct SelectorOption {
  std::string id;     // the option's enum, stored with the project
  std::string label;  // the text shown
  bool operator==(const SelectorOption&) const = default;
};

// What update_state does with the tool's record after apply().
enum class PresetUse {
  custom,  // the page writes its own parameters
  preset,  // the preset's record was copied in; the page writes its always-applied parameters
  failed,  // the id names no preset: the record stays as it came in (logged once per id)
};

template <class List>
class PresetSelector {
 public:
  using Item = typename List::item_type;

  // Page texts; "%s" stands for the lookup's error text and for the preset id.
  struct Messages {
    std::string missing_list;  // e.g. "Bloom::selector: No profile repo found: %s"
    std::string not_found;     // e.g. "Bloom::update_state: No profile found with id: %s"
  };

  // Takes the repository's list of the pages' kind; a tool without one is logged here, once.
  PresetSelector(const PresetRepository<List>& repository, Messages messages, PresetLog log = {});

  // True when the tool has its preset list.
  bool has_list() const { return list_ != nullptr; }
  // "Custom", then every preset with an id and a name, in file order; an id that several
  // presets share is offered once, named by the preset it resolves to (the last). A preset
  // with the id "custom" is not offered.
  std::vector<SelectorOption> options() const;
  // The id a new page selects: the list's default_id when it names an offered preset, else the
  // first offered preset, else "custom".
  std::string default_id() const;
  // The preset whose values become the parameters' defaults (that of default_id()), or none.
  const Item* default_item() const;
  // The selector's value after it is filled: current, or default_id() when current is empty.
  std::string initial_value(std::string_view current) const;
  // True when the page's own parameters drive the tool: "custom", an empty value, or no list.
  bool is_custom(std::string_view value) const;
  // The preset whose values the parameters take when the user chooses value; none for
  // "Custom", an id that names no preset, or no list.
  const Item* choose(std::string_view value) const;
  // The render step: copies the chosen preset's record into state (apply_preset_record).
  PresetUse apply(State& state, std::string_view value);

 private:
  const Item* offered(std::string_view id) const;

  const List* list_ = nullptr;
  Messages messages_;
  PresetLog log_;
  std::optional<std::string> reported_id_;  // the last id reported as not found
};

}  // namespace lumidrex::ofx
