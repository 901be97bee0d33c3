// What the first default State of a process costs: building the patch repository (every
// built-in damage image read for its size, copied and shuffled), the gate repository, and
// the State whose records take their defaults from them. Aim: well under 50 ms.

#include <benchmark/benchmark.h>

#include "lumidrex/film/damage/PatchRepository.h"
#include "lumidrex/film/gate/GateRepository.h"
#include "lumidrex/state/RecordDefaults.h"
#include "lumidrex/state/State.h"

namespace {

using namespace lumidrex;

// The records' defaults from repositories built anew, as on a process's first State.
class FreshRepositories final : public states::RecordDefaultsSource {
 public:
  std::optional<std::string> find_gate_id(std::uint64_t key) const override {
    const auto& definition = find_by_id(gates_, key);
    return definition ? std::optional(definition->id) : std::nullopt;
  }
  std::vector<states::PatchState> damage_type_records() const override {
    std::vector<states::PatchState> records;
    for (const std::uint64_t id : find_patches_by_types(patches_, {}))
      if (const auto& bundle = find_by_id(patches_, id)) records.push_back(bundle->get_state());
    return records;
  }

 private:
  GateRepository gates_ = make_gate_repository();
  PatchRepository patches_ = make_patch_repository();
};

void BM_MakePatchRepository(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(make_patch_repository());
}
BENCHMARK(BM_MakePatchRepository)->Unit(benchmark::kMillisecond);

void BM_MakeGateRepository(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(make_gate_repository());
}
BENCHMARK(BM_MakeGateRepository)->Unit(benchmark::kMillisecond);

void BM_FirstDefaultState(benchmark::State& state) {
  for (auto _ : state) {
    states::set_record_defaults_source(std::make_shared<const FreshRepositories>());
    State look;
    benchmark::DoNotOptimize(look);
  }
  states::set_record_defaults_source(nullptr);
}
BENCHMARK(BM_FirstDefaultState)->Unit(benchmark::kMillisecond);

}  // namespace
