/*
 * Reads a tool's preset lists from JSON files in the plug-in bundle and copies a chosen preset's
 * record into the State. Loading takes one file per kind: its text is parsed, its presets are
 * checked and fitted, duplicate ids are reported, and the list is stored under its kind. A kind
 * whose file is absent or does not read is logged and gets no entry, while the other kinds still
 * load. At run time a caller takes a list from the repository, looks up a preset by id and applies
 * its record. The templates are defined here and instantiated at the end for the six tool records.
 */
#include "lumidrex/ofx/presets/ToolPresets.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "PresetChecks.h"
#include "lumidrex/core/Files.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/state/RecordBounds.h"
#include "lumidrex/state/RecordDefaults.h"
#include "lumidrex/state/StateJson.h"

namespace lumidrex::ofx {
namespace {

// A kind other than 0 and 1, such as -1, adds nothing, so its file is plain index_<group>.json.
const char* kind_infix(int kind) { return kind == 0 ? "cinematic_" : kind == 1 ? "photo_" : ""; }

// One warning per id that more than one preset of list carries, in order of first use.
template <class List>
void report_duplicates(const List& list, const std::filesystem::path& file, const PresetLog& log) {
  // Two sets are kept so that a third copy stays silent: the ids a, b, a, a give one warning, at
  // the third preset.
  std::vector<std::string> seen;
  std::vector<std::string> reported;
  for (const auto& item : list.profiles) {
    const bool again = std::find(seen.begin(), seen.end(), item.id) != seen.end();
    if (!again) {
      seen.push_back(item.id);
    } else if (std::find(reported.begin(), reported.end(), item.id) == reported.end()) {
      reported.push_back(item.id);
      write_preset_log(log, PresetLogLevel::warning,
                       "Tool profile " + file.string() + ": several presets have the id \"" + item.id +
                           "\"; the last of them is used");
    }
  }
}

// What a file does not hold of a damage type: its image parameters; and its ranges, which
// are the registry entry's whatever the file says.
void take_type_settings(states::PatchState& patch, const states::PatchState& entry) {
  // The parameters are copied whole, while the ranged values are only fitted into the entry's
  // ranges. No warning is written at this point.
  patch.type_params = entry.type_params;
  states::fit_record(patch, entry);
}

// The presets as the host and the kernels may take them, each change one warning: a preset
// whose id is no displayable text is left out (projects store ids as they are, so an id is not
// rewritten), a name that is none is cleaned, and numbers outside what the code's record allows
// are fitted into it (states::fit_record), as a slider would hold them.
template <class List>
void check_presets(List& list, const std::filesystem::path& file, const PresetLog& log) {
  const std::string where = "Tool profile " + file.string() + ": ";
  // Presets are left out before anything else is checked, so the loop below can quote item.id in
  // its warnings as it stands.
  std::erase_if(list.profiles, [&](const auto& item) {
    if (impl::displayable(item.id)) return false;
    // The id is cleaned for the message only, since its raw bytes are what made it unfit to show.
    write_preset_log(log, PresetLogLevel::warning,
                     where + "the preset with the id \"" + impl::clean_label(item.id) +
                         "\" is left out: its id holds control characters or is not UTF-8");
    return true;
  });
  for (auto& item : list.profiles) {
    if (!impl::displayable(item.name)) {
      // The name is replaced before the warning is put together, so the message quotes the cleaned
      // one.
      item.name = impl::clean_label(item.name);
      write_preset_log(log, PresetLogLevel::warning,
                       where + "the name of preset \"" + item.id +
                           "\" held control characters or was not UTF-8; it reads \"" + item.name + "\"");
    }
    // The fit changes item.profile itself and returns what it moved; a preset with two numbers out
    // of range gives two warnings.
    for (const auto& moved : states::fit_record(item.profile))
      write_preset_log(log, PresetLogLevel::warning,
                       where + "preset \"" + item.id + "\": " + states::fitted_text(moved));
  }
  // The index filed while reading refers to positions in profiles. Leaving out the second of three
  // presets moves the third from position 2 to 1, so without a rebuild its id would lead to the
  // wrong place.
  list.rebuild_index();
}

}  // namespace

template <class List>
std::filesystem::path preset_file(const std::filesystem::path& bundle, int kind) {
  // The file name is joined as a string first, because the path operator would put a separator
  // between its parts. With the group "film", kind 0 gives index_cinematic_film.json and kind -1
  // gives index_film.json.
  return bundle / "Contents" / "Resources" / "profiles" / List::name_constant /
         (std::string("index_") + kind_infix(kind) + List::group_constant + ".json");
}

// Turns whatever the checks or the parser throw into an Error, which tests true on failure. The
// root member of the text has to carry the list's group name; a list under another name fails like
// broken JSON.
template <class List>
Error read_preset_list(std::string_view text, List& list) {
  try {
    // Runs before the parser sees the text, because it refuses input the parser must not be given,
    // such as a number past the range of a double.
    check_state_text(text);
    std::istringstream in{std::string(text)};
    JsonReader ar(in);
    read_member(ar, List::group_constant, list);
  } catch (const std::exception& e) {
    // A read that throws midway can leave entries behind. Clearing the index keeps lookups from
    // finding them, though profiles itself is not emptied.
    list.index.clear();
    return Error(ErrorCode::failure, e.what());
  }
  return ok();
}

template <class List>
PresetRepository<List> PresetRepository<List>::load(const std::filesystem::path& bundle, const PresetLog& log) {
  PresetRepository repository;
  // The try block lies inside the loop, so an exception from one file ends that kind only.
  for (const int kind : preset_kinds) {
    const auto file = preset_file<List>(bundle, kind);
    try {
      const auto text = read_file(file);
      if (!text) {
        // Absent and unreadable files go to the shared log, not to the caller's sink, which gets
        // only the warnings about presets. An absent file is information, not an error, as a tool
        // need not have every kind.
        log_info("Tool profile %s has not been found", file.c_str());
        continue;
      }
      List list;
      if (const Error error = read_preset_list(*text, list)) {
        log_error(true, "Tool profile %s could not be read: %s", file.c_str(), error.message().c_str());
        continue;
      }
      // The checks come before the duplicate report, so an id whose preset was left out is not
      // counted as a duplicate.
      check_presets(list, file, log);
      report_duplicates(list, file, log);
      repository.lists.insert_or_assign(kind, std::move(list));
    } catch (const std::exception& e) {
      log_error(true, "Tool profile %s could not be read: %s", file.c_str(), e.what());
    }
  }
  return repository;
}

// The pointer leads into the repository's own map, so the repository must outlive it. The error
// names the group but not the kind that was asked for.
template <class List>
expected<const List*> PresetRepository<List>::list(int kind) const {
  const auto it = lists.find(kind);
  if (it == lists.end()) {
    return unexpected(
        Error(ErrorCode::not_found, format_error("Could not find profile repository: %s", List::group_constant)));
  }
  return &it->second;
}

template <class List>
const PresetRepository<List>& preset_repository(const std::filesystem::path& bundle, const PresetLog& log) {
  // Each List type has one static repository, filled on the first call; initialisation is
  // thread-safe by the language. Later calls ignore both arguments, so another bundle path or
  // changed files have no effect until the process restarts.
  static const PresetRepository<List> repository = PresetRepository<List>::load(bundle, log);
  return repository;
}

// The result points into list.profiles and holds only while that vector is unchanged. The error
// carries no text of its own, which leaves the wording to the caller.
template <class List>
expected<const typename List::item_type*> find_profile(const List& list, std::string_view id) {
  const auto* item = list.find(id);
  // The index is keyed by a hash: a different id that shares it is not this preset.
  if (!item || item->id != id) return unexpected(Error(ErrorCode::not_found));
  return item;
}

template <class T>
void apply_preset_record(State& state, const T& preset) {
  T& record = state.*PresetTool<T>::record;
  // The assignment below overwrites the whole record, so the State's two flags are saved first and
  // put back after it. A tool switched off stays off whichever preset is applied.
  const bool include = record.include;
  const bool enabled = record.enabled;
  record = preset;
  record.include = include;
  record.enabled = enabled;
  if constexpr (std::is_same_v<T, states::FilmDamage>) {
    // The registry is fetched before the lock is taken, so record.mutex is not held during that
    // call.
    const auto registry = states::record_defaults_source()->damage_type_records();
    std::lock_guard lock(record.mutex);
    for (auto& patch : record.damage_types) {
      for (const auto& entry : registry) {
        // Types are matched by id, not by position, since a preset may list them in another order
        // than the registry. A type without a registry entry keeps what the preset brought.
        if (entry.id == patch.id) take_type_settings(patch, entry);
      }
    }
  }
}

// Callers see only the declarations, so a record that is not passed to this macro has no
// definitions to link against. A new tool needs its own line below.
#define LUMIDREX_TOOL_PRESETS(Record)                                                                            \
  template std::filesystem::path preset_file<PresetTool<Record>::List>(const std::filesystem::path&, int);      \
  template Error read_preset_list<PresetTool<Record>::List>(std::string_view, PresetTool<Record>::List&);       \
  template class PresetRepository<PresetTool<Record>::List>;                                                     \
  template const PresetRepository<PresetTool<Record>::List>& preset_repository<PresetTool<Record>::List>(       \
      const std::filesystem::path&, const PresetLog&);                                                           \
  template expected<const PresetTool<Record>::List::item_type*> find_profile<PresetTool<Record>::List>(         \
      const PresetTool<Record>::List&, std::string_view);                                                        \
  template void apply_preset_record<Record>(State&, const Record&);

LUMIDREX_TOOL_PRESETS(states::Bloom)
LUMIDREX_TOOL_PRESETS(states::FilmBreath)
LUMIDREX_TOOL_PRESETS(states::FilmDamage)
LUMIDREX_TOOL_PRESETS(states::GateWeave)
LUMIDREX_TOOL_PRESETS(states::Grain)
LUMIDREX_TOOL_PRESETS(states::Halation)
#undef LUMIDREX_TOOL_PRESETS

}  // namespace lumidrex::ofx
