/*
 * Indexes the built-in formats by the hash of their id, once, on first use; ids keeps the table's
 * order.
 */
#include "lumidrex/film/gate/GateRepository.h"

#include "lumidrex/core/Hash.h"

namespace lumidrex {

GateRepository make_gate_repository() {
  auto repository = std::make_shared<impl::gate_repo_impl>();
  for (const OverscanBundleDefinition& definition : overscan_bundle_definitions()) {
    const std::uint64_t id = fnv1a64(definition.id);
    repository->bundles[id] = std::make_shared<const OverscanBundleDefinition>(definition);
    repository->ids.push_back(id);
  }
  return repository;
}

const GateRepository& gate_repository() {
  static const GateRepository repository = make_gate_repository();
  return repository;
}

// A null repository or unknown id yields a reference to a static empty pointer, so test it before
// use. A found reference lives as long as its map entry.
const std::shared_ptr<const OverscanBundleDefinition>& find_by_id(const GateRepository& repository, std::uint64_t id) {
  static const std::shared_ptr<const OverscanBundleDefinition> none;
  if (!repository) return none;
  const auto found = repository->bundles.find(id);
  return found == repository->bundles.end() ? none : found->second;
}

}  // namespace lumidrex
