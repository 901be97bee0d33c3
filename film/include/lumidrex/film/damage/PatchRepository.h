#pragma once
// The film-damage types (Dust, Hairs, Scratches), one PatchBundle each, found by the id hash
// of their type record. Built once per process, then only read, without a lock.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "lumidrex/film/ImageSet.h"
#include "lumidrex/film/damage/PatchBundle.h"
#include "lumidrex/state/PatchState.h"

namespace lumidrex {

// One row of the damage table: the type record, its images, and what the bundle carries along.
struct PatchSet {
  states::PatchState state;
  const ImageSet* images = nullptr;  // not owned
  std::int32_t image_kind = 0;
  std::vector<std::int32_t> types;
};

// The built-in rows, in repository order: Dust, Hairs, Scratches.
const std::vector<PatchSet>& patch_sets();

namespace impl {
struct patch_repo_impl {
  std::vector<std::uint64_t> ids;  // id hashes in table order
  std::map<std::uint64_t, std::shared_ptr<PatchBundle>> bundles;
};
}  // namespace impl

using PatchRepository = std::shared_ptr<impl::patch_repo_impl>;

// A repository of the given rows (one bundle each, per-class limit 512); a later row replaces
// an earlier one with the same id.
PatchRepository make_patch_repository(const std::vector<PatchSet>& rows);
// The repository of the built-in rows; decodes every built-in image once.
PatchRepository make_patch_repository();
// The process-wide repository, made on the first call.
const PatchRepository& patch_repository();

// The bundle stored under id, or an empty pointer.
const std::shared_ptr<PatchBundle>& find_by_id(const PatchRepository& repository, std::uint64_t id);
// With no types, every id in table order; else, in table order, the ids of the bundles
// holding one of types (each once).
std::vector<std::uint64_t> find_patches_by_types(const PatchRepository& repository,
                                                 const std::vector<std::int32_t>& types);

}  // namespace lumidrex
