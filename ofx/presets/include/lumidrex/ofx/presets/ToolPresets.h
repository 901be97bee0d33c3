#pragma once
// Tool preset repositories: the preset files of one tool in the plug-in bundle, read once per
// process, with the lookup by id and the step that copies a preset's record into a State.

#include <array>
#include <filesystem>
#include <map>
#include <string_view>

#include "lumidrex/core/Error.h"
#include "lumidrex/ofx/presets/PresetLog.h"
#include "lumidrex/state/ProfileList.h"
#include "lumidrex/state/State.h"

namespace lumidrex::ofx {

// The selector entry that stands for the page's own parameters.
inline constexpr char custom_preset_id[] = "custom";
inline constexpr char custom_preset_label[] = "Custom";

// Preset kinds: -1 is the list the pages use; 0 and 1 carry the infixes "cinematic" and "photo".
inline constexpr int default_preset_kind = -1;
inline constexpr std::array<int, 3> preset_kinds = {-1, 0, 1};

// <bundle>/Contents/Resources/profiles/<Name>/index_[<infix>_]<Group>.json
template <class List>
std::filesystem::path preset_file(const std::filesystem::path& bundle, int kind);

// Reads the text of a preset file into list: the root member named by the list's group, then
// the list. 0, or 400 with the reader's text; a failed read leaves list without id index.
template <class List>
Error read_preset_list(std::string_view text, List& list);

template <class List>
class PresetRepository {
 public:
  using Item = typename List::item_type;

  // Reads the tool's files below bundle, kinds in ascending order. A missing file is one INFO
  // line "Tool profile %s has not been found"; a file that fails to read is one ERROR line and
  // is not kept. Each of these is one warning through log: a preset whose id holds control
  // characters or is not UTF-8 (left out), such a name (cleaned: invalid sequences become
  // U+FFFD, control characters and blanks one blank), a ranged value outside the range of the
  // code's record (clamped into it; the record's ranges replace the file's), an id that
  // several presets of a list share.
  static PresetRepository load(const std::filesystem::path& bundle, const PresetLog& log = {});

  // The list of a kind, or 602 "Could not find profile repository: <group>".
  expected<const List*> list(int kind = default_preset_kind) const;

  std::map<int, List> lists;
};

// The process-wide repository of a tool, read on first use from the bundle of that call (log
// takes that read's warnings); later calls return it as it is.
template <class List>
const PresetRepository<List>& preset_repository(const std::filesystem::path& bundle, const PresetLog& log = {});

// The preset that the id index holds for id (of equal ids the last), or 602 with an empty text.
template <class List>
expected<const typename List::item_type*> find_profile(const List& list, std::string_view id);

// The State member of each tool that has presets.
template <class T>
struct PresetTool;
template <>
struct PresetTool<states::Bloom> {
  using List = states::BloomProfileList;
  static constexpr states::Bloom State::* record = &State::bloom_options;
};
template <>
struct PresetTool<states::FilmBreath> {
  using List = states::FilmBreathProfileList;
  static constexpr states::FilmBreath State::* record = &State::film_breath;
};
template <>
struct PresetTool<states::FilmDamage> {
  using List = states::FilmDamageProfileList;
  static constexpr states::FilmDamage State::* record = &State::film_damage;
};
template <>
struct PresetTool<states::GateWeave> {
  using List = states::GateWeaveProfileList;
  static constexpr states::GateWeave State::* record = &State::gate_weave;
};
template <>
struct PresetTool<states::Grain> {
  using List = states::GrainProfileList;
  static constexpr states::Grain State::* record = &State::grain_options;
};
template <>
struct PresetTool<states::Halation> {
  using List = states::HalationProfileList;
  static constexpr states::Halation State::* record = &State::halation_options;
};

// Copies preset over the tool's record of state. The build flag (byte 0) and enabled keep the
// values state had: the tool mask and the page decide those. Film-damage types take the image
// parameters of their registry entry, which files do not hold, and its ranges, into which
// their values are clamped.
template <class T>
void apply_preset_record(State& state, const T& preset);

}  // namespace lumidrex::ofx
