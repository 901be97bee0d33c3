/*
 * Looks up film gate ids by their hash and lists the default damage patches, through one source
 * shared by the whole process that can be swapped at run time. Readers get a shared_ptr copied
 * under a mutex, so a source that is replaced meanwhile lives on until its last user lets go.
 * Calls on the source itself run outside that mutex.
 */
#include "lumidrex/state/RecordDefaults.h"

#include <array>
#include <mutex>

namespace lumidrex::states {
namespace {

PatchState patch_type(const char* name, const char* id) {
  PatchState patch;
  patch.name = name;
  patch.id = id;
  return patch;
}

// The defaults of the gate and patch tables, for as long as no repository is installed.
class BuiltinDefaults final : public RecordDefaultsSource {
 public:
  // Hashes each id in turn until one equals key; a key that matches none gives nullopt.
  std::optional<std::string> find_gate_id(std::uint64_t key) const override {
    static constexpr std::array<const char*, 7> gates = {
        "film_gates_super_8mm_133",          "film_gates_standard_16mm_137",
        "film_gates_super_16mm_166",         "film_gates_ultra_16mm_185",
        "film_gates_academy_super_35mm_137", "film_gates_widescreen_35mm_185",
        "film_gates_ultra_panavision_65mm_276"};
    for (const char* gate : gates)
      if (fnv1a64(gate) == key) return std::string(gate);
    return std::nullopt;
  }

  std::vector<PatchState> damage_type_records() const override {
    // Dust and hairs keep PatchState's own values for everything but name and id.
    PatchState dust = patch_type("Dust", "dust");
    PatchState hairs = patch_type("Hairs", "hairs");
    PatchState scratches = patch_type("Scratches", "scratches");
    // Scratches are fewer, thinner and stay upright.
    scratches.amount.value = 2.f;
    scratches.size_balance.value = 25.f;
    scratches.scale.value = 20.f;
    scratches.scale.out_max = 1.f;
    scratches.type_params.random_warp = false;
    scratches.type_params.random_rotation = false;
    return {dust, hairs, scratches};
  }
};

std::mutex& source_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Both callers hold source_mutex() while they use this reference, because the pointer behind it
// gets reassigned.
std::shared_ptr<const RecordDefaultsSource>& installed_source() {
  static std::shared_ptr<const RecordDefaultsSource> source = builtin_record_defaults_source();
  return source;
}

}  // namespace

std::shared_ptr<const RecordDefaultsSource> builtin_record_defaults_source() {
  static const auto builtin = std::make_shared<const BuiltinDefaults>();
  return builtin;
}

std::shared_ptr<const RecordDefaultsSource> record_defaults_source() {
  std::lock_guard lock(source_mutex());
  return installed_source();
}

void set_record_defaults_source(std::shared_ptr<const RecordDefaultsSource> source) {
  std::lock_guard lock(source_mutex());
  // Null puts the built-in defaults back, so the installed pointer is never null.
  installed_source() = source ? std::move(source) : builtin_record_defaults_source();
}

}  // namespace lumidrex::states
