/*
 * Pairs each built-in damage type record with an image set, wraps the pair in a PatchBundle and
 * finds bundles again by id or by type. A bundle's key is the FNV-1a hash of its state's id. The
 * map serves lookups by key, while the ids list beside it keeps the order of the rows. The shared
 * repository is built on first use from patch_sets and then kept.
 */
#include "lumidrex/film/damage/PatchRepository.h"

#include <algorithm>

#include "lumidrex/core/Hash.h"
#include "lumidrex/film/damage/DamageImageSets.h"
#include "lumidrex/state/RecordDefaults.h"

namespace lumidrex {

const std::vector<PatchSet>& patch_sets() {
  static const std::vector<PatchSet> rows = [] {
    // The type records are the look state's own damage defaults: Dust, Hairs, Scratches.
    const std::vector<states::PatchState> records = states::builtin_record_defaults_source()->damage_type_records();
    const ImageSet* images[] = {&dust_image_set(), &hairs_image_set(), &scratches_image_set()};
    std::vector<PatchSet> table;
    // Records and image sets are matched by position alone, and the shorter list ends the loop:
    // with four records and three image sets, the fourth record gets no row.
    for (std::size_t i = 0; i < records.size() && i < std::size(images); ++i)
      table.push_back({records[i], images[i], 0, {0, 1}});
    return table;
  }();
  return rows;
}

PatchRepository make_patch_repository(const std::vector<PatchSet>& rows) {
  auto repository = std::make_shared<impl::patch_repo_impl>();
  for (const PatchSet& row : rows) {
    // A row without images still gets a bundle, over an empty set, so its id stays listed and can
    // be found.
    static const ImageSet no_images;
    auto bundle = std::make_shared<PatchBundle>(row.state, row.images ? *row.images : no_images, row.image_kind,
                                                row.types, PatchBundle::kDefaultMaxPerSize);
    const std::uint64_t id = fnv1a64(row.state.id);
    repository->bundles[id] = std::move(bundle);
    repository->ids.push_back(id);
  }
  return repository;
}

PatchRepository make_patch_repository() { return make_patch_repository(patch_sets()); }

const PatchRepository& patch_repository() {
  static const PatchRepository repository = make_patch_repository();
  return repository;
}

// A null repository and an unknown id both yield the static empty pointer. Otherwise the reference
// points into the repository's map and must not outlive it.
const std::shared_ptr<PatchBundle>& find_by_id(const PatchRepository& repository, std::uint64_t id) {
  static const std::shared_ptr<PatchBundle> none;
  if (!repository) return none;
  const auto found = repository->bundles.find(id);
  return found == repository->bundles.end() ? none : found->second;
}

std::vector<std::uint64_t> find_patches_by_types(const PatchRepository& repository,
                                                 const std::vector<std::int32_t>& types) {
  if (!repository) return {};
  // No requested types means no filter. Otherwise one common type is enough: a bundle holding 0
  // and 1 matches a request for 1 and 7, but not one for 2 alone.
  if (types.empty()) return repository->ids;
  std::vector<std::uint64_t> ids;
  for (const std::uint64_t id : repository->ids) {
    const auto& bundle = find_by_id(repository, id);
    if (!bundle) continue;
    const auto held = bundle->get_types();
    if (std::any_of(types.begin(), types.end(),
                    [&held](std::int32_t type) { return std::find(held.begin(), held.end(), type) != held.end(); }))
      ids.push_back(id);
  }
  return ids;
}

}  // namespace lumidrex
