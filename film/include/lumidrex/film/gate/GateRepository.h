#pragma once
// The built-in film formats, one shared definition each, found by the id hash of their id.
// Built once per process (decoding nothing), then only read, without a lock.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "lumidrex/film/gate/OverscanBundleDefinition.h"
#include "lumidrex/state/RecordDefaults.h"

namespace lumidrex {

namespace impl {
struct gate_repo_impl {
  std::vector<std::uint64_t> ids;  // id hashes in table order
  std::map<std::uint64_t, std::shared_ptr<const OverscanBundleDefinition>> bundles;
};
}  // namespace impl

using GateRepository = std::shared_ptr<impl::gate_repo_impl>;

// A repository of overscan_bundle_definitions(), in table order.
GateRepository make_gate_repository();
// The process-wide repository, made on the first call.
const GateRepository& gate_repository();

// The definition stored under id, or an empty pointer.
const std::shared_ptr<const OverscanBundleDefinition>& find_by_id(const GateRepository& repository, std::uint64_t id);

// Key of "film_gates_academy_super_35mm_137".
using states::default_gate_id;

}  // namespace lumidrex
