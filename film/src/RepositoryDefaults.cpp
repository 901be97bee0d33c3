/*
 * Answers the state library's requests for default records from the gate and patch repositories.
 * The adapter holds no data, so each request looks in the repositories again, and
 * install_repository_defaults must run before the state library can use it.
 */
#include "lumidrex/film/RepositoryDefaults.h"

#include "lumidrex/film/damage/PatchRepository.h"
#include "lumidrex/film/gate/GateRepository.h"
#include "lumidrex/state/RecordDefaults.h"

namespace lumidrex {
namespace {

class RepositoryDefaults final : public states::RecordDefaultsSource {
 public:
  std::optional<std::string> find_gate_id(std::uint64_t key) const override {
    const auto& definition = find_by_id(gate_repository(), key);
    if (!definition) return std::nullopt;
    return definition->id;
  }

  std::vector<states::PatchState> damage_type_records() const override {
    const PatchRepository& repository = patch_repository();
    std::vector<states::PatchState> records;
    // An id without a bundle is skipped, so the result can be shorter than the id list.
    for (const std::uint64_t id : find_patches_by_types(repository, {}))
      if (const auto& bundle = find_by_id(repository, id)) records.push_back(bundle->get_state());
    return records;
  }
};

}  // namespace

void install_repository_defaults() {
  states::set_record_defaults_source(std::make_shared<const RepositoryDefaults>());
}

}  // namespace lumidrex
