// Writes the tool preset files that the plug-in bundle ships, through the state file's record
// writer, so each record carries the class version of the build.
//
// generate_tool_presets <bundle folder>: writes <bundle>/Contents/Resources/profiles/...

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "lumidrex/core/Files.h"
#include "lumidrex/ofx/presets/ToolPresets.h"
#include "lumidrex/state/StateJson.h"

namespace lumidrex::ofx {
namespace {

// Builds one preset file from a chain of calls: the constructor names the default preset, add
// appends records in call order, and write serialises the list and ends the chain by returning
// success. Record comes from the list's item type, so an edit written for another tool's record
// does not compile.
template <class List>
class ListMaker {
 public:
  using Record = typename List::item_type::record_type;

  // The id is stored as given and not checked against the presets added later, so it must equal
  // the id of one of them. Each list below names "standard" and adds a preset with that id.
  explicit ListMaker(std::string default_id) { list_.default_id = std::move(default_id); }

  // Adds a preset: the record's defaults, enabled, changed by edit.
  template <class Edit>
  ListMaker& add(const char* id, const char* name, Edit edit) {
    Record record;
    // Set before edit runs, so an edit can still switch the record off. Fields that edit leaves
    // alone keep the defaults of the record type in this build.
    record.enabled = true;
    edit(record);
    // The list item takes the name before the id, the reverse of this method's parameters.
    list_.profiles.push_back({name, id, record});
    return *this;
  }

  bool write(const std::filesystem::path& bundle) const {
    const auto file = preset_file<List>(bundle, default_preset_kind);
    std::ostringstream out;
    {
      // The inner scope ends the writer before the text is used: a cereal JSON archive closes its
      // root object in its destructor, so text taken while ar lives would lack the closing brace.
      JsonWriter ar(out, state_writer_options());
      ar(cereal::make_nvp(List::group_constant, list_));
    }
    out << '\n';
    // The file is written only if its folder could be made. The first error is the one reported,
    // and either failure makes the method return false.
    Error error = make_directories(file.parent_path().string());
    if (!error) error = write_file_atomically(file, out.str());
    if (error) std::fprintf(stderr, "generate_tool_presets: %s\n", error.message().c_str());
    return !error;
  }

 private:
  List list_;
};

// The record defaults as they are.
constexpr auto defaults = [](auto&) {};

bool write_grain(const std::filesystem::path& bundle) {
  using states::Grain;
  // Returns an edit that holds its numbers by value, since these parameters are gone by the time
  // add calls it. The numbers are positional: "fast" gets amount 32, scale 2, resolution 60, then
  // 60, 80 and 50 for shadows, midtones and highlights, color 55 and cluster size 1.8.
  const auto look = [](float amount, float scale, float resolution, float shadows, float midtones, float highlights,
                       float color, float cluster) {
    return [=](Grain& g) {
      g.amount.value = amount;
      g.scale.value = scale;
      g.resolution_factor.value = resolution;
      g.shadows.value = shadows;
      g.midtones.value = midtones;
      g.highlights.value = highlights;
      g.color.value = color;
      g.cluster_size = cluster;
    };
  };
  return ListMaker<states::GrainProfileList>("standard")
      .add("fine", "Fine Grain 50", look(12, 1, 90, 40, 65, 35, 35, 1.4f))
      .add("standard", "Standard 250", defaults)
      .add("fast", "Fast 500", look(32, 2, 60, 60, 80, 50, 55, 1.8f))
      .add("pushed", "Pushed Two Stops", look(48, 3, 45, 75, 85, 60, 65, 2.0f))
      .add("super16", "Super 16mm", look(42, 4, 40, 60, 78, 50, 60, 1.8f))
      .add("super8", "Super 8mm", look(60, 7, 25, 70, 85, 60, 70, 2.2f))
      .add("reversal", "Reversal Print",
           [](Grain& g) {
             // Changes three fields only; look would also overwrite the scale, tone and cluster
             // values, which stay at the defaults here.
             g.amount.value = 18;
             g.color.value = 30;
             g.resolution_type = 1;
           })
      .add("scan", "Scan Noise",
           [](Grain& g) {
             g.type = 1;
             g.amount.value = 15;
             g.is_clustered = false;
           })
      .write(bundle);
}

bool write_halation(const std::filesystem::path& bundle) {
  using states::Halation;
  const auto look = [](float power, float local, float global, float opacity, float hue, float smoothness) {
    return [=](Halation& h) {
      h.power.value = power;
      h.local_diffusion.value = local;
      h.global_diffusion.value = global;
      h.opacity.value = opacity;
      h.hue.value = hue;
      h.smoothness.value = smoothness;
    };
  };
  return ListMaker<states::HalationProfileList>("standard")
      .add("subtle", "Subtle", look(20, 10, 8, 60, 50, 0))
      .add("standard", "Standard", defaults)
      .add("strong", "Strong", look(65, 25, 30, 90, 50, 20))
      .add("warm", "Warm Glow", look(45, 18, 20, 85, 35, 10))
      .add("no_antihalation", "Without Anti-Halation Layer",
           [](Halation& h) {
             // Needs an edit of its own because it also moves the exposure range, to 10 and 70,
             // which look leaves at the defaults.
             h.power.value = 90;
             h.local_diffusion.value = 40;
             h.global_diffusion.value = 50;
             h.opacity.value = 100;
             h.hue.value = 42;
             h.smoothness.value = 30;
             h.exposure.low.value = 10;
             h.exposure.high.value = 70;
           })
      .write(bundle);
}

bool write_bloom(const std::filesystem::path& bundle) {
  using states::Bloom;
  const auto look = [](float threshold, float falloff, float details, float diffusion, float amplify,
                       float saturation, float impact) {
    return [=](Bloom& b) {
      // Only the upper value is set, so anything else in thresholds stays at the record's
      // defaults.
      b.bloom.thresholds.upper_value = threshold;
      b.falloff.value = falloff;
      b.edges_mask.details_radius.value = details;
      b.bloom.diffusion_amount.value = diffusion;
      b.bloom.brightness_amplify.value = amplify;
      b.saturation.value = saturation;
      b.impact.value = impact;
    };
  };
  return ListMaker<states::BloomProfileList>("standard")
      .add("subtle", "Subtle", look(85, 30, 50, 55, 35, 100, 35))
      .add("standard", "Standard", defaults)
      .add("soft_glow", "Soft Glow", look(70, 30, 35, 85, 60, 100, 70))
      .add("dreamy", "Dreamy", look(60, 45, 30, 95, 75, 80, 85))
      .add("highlights", "Highlights Only", look(92, 20, 60, 60, 65, 100, 55))
      .write(bundle);
}

bool write_film_breath(const std::filesystem::path& bundle) {
  using states::FilmBreath;
  const auto look = [](int period, int length, float exposure, float contrast, float color) {
    return [=](FilmBreath& b) {
      b.period = period;
      b.length = length;
      // Only the impact of exposure, contrast and color is set; the rest of each keeps its
      // defaults.
      b.exposure.impact.value = exposure;
      b.contrast.impact.value = contrast;
      b.color.impact.value = color;
    };
  };
  return ListMaker<states::FilmBreathProfileList>("standard")
      .add("subtle", "Subtle", look(3, 24, 5, 5, 5))
      .add("standard", "Standard", defaults)
      .add("aged_print", "Aged Print", look(2, 24, 30, 20, 35))
      .add("flicker", "Projector Flicker", look(1, 12, 45, 10, 5))
      .add("hand_processed", "Hand Processed", look(4, 48, 60, 40, 50))
      .write(bundle);
}

bool write_gate_weave(const std::filesystem::path& bundle) {
  using states::GateWeave;
  const auto look = [](bool auto_zoom, int period, float x, float y, float rotate) {
    return [=](GateWeave& w) {
      w.auto_zoom = auto_zoom;
      w.period = period;
      w.translate_curve_x.impact.value = x;
      w.translate_curve_y.impact.value = y;
      w.rotate.impact.value = rotate;
    };
  };
  return ListMaker<states::GateWeaveProfileList>("standard")
      .add("steady", "Steady Gate", look(true, 3, 4, 5, 2))
      .add("standard", "Standard", defaults)
      .add("worn_projector", "Worn Projector", look(true, 2, 25, 35, 12))
      .add("super8", "Super 8mm Camera", look(true, 1, 45, 55, 25))
      .add("telecine", "Telecine Transfer", look(false, 6, 8, 15, 3))
      .write(bundle);
}

bool write_film_damage(const std::filesystem::path& bundle) {
  using states::FilmDamage;
  // Per type (dust, hairs, scratches): amount, or a negative count to switch the type off.
  const auto look = [](float total, int period, float dust, float hairs, float scratches, float negative) {
    return [=](FilmDamage& d) {
      // Unlike the amounts per type, the total may be negative without switching anything off:
      // "clean" passes -30.
      d.total_amount.value = total;
      d.period = period;
      // Edits the damage types a default record already holds and adds none, so a type absent from
      // the defaults gets no amount here.
      for (auto& patch : d.damage_types) {
        // Any id other than dust and hairs takes the scratches number, so a further damage type in
        // the defaults would share it until it has a branch of its own.
        const float amount = patch.id == "dust" ? dust : patch.id == "hairs" ? hairs : scratches;
        // Zero keeps a type enabled; only a negative number disables it, and the amount is then
        // stored as 0, not as the marker. In "clean", scratches at -1 become disabled with amount
        // 0, while dust at 2 stays enabled with amount 2.
        patch.enabled = amount >= 0;
        patch.amount.value = amount >= 0 ? amount : 0;
        // Scratches keep their default balance whatever the preset passes: the 30 of "archive"
        // reaches the other types only.
        if (patch.id != "scratches") patch.negative_balance.value = negative;
      }
    };
  };
  return ListMaker<states::FilmDamageProfileList>("standard")
      .add("clean", "Clean Print", look(-30, 1, 2, 1, -1, 0))
      .add("standard", "Standard", defaults)
      .add("worn_print", "Worn Print", look(10, 2, 16, 6, 5, 0))
      .add("archive", "Damaged Archive", look(30, 1, 48, 14, 12, 30))
      .add("negative_dirt", "Negative Dirt", look(0, 3, 24, 8, -1, 100))
      .write(bundle);
}

}  // namespace
}  // namespace lumidrex::ofx

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_tool_presets <bundle folder>\n");
    return 2;
  }
  using namespace lumidrex::ofx;
  const std::filesystem::path bundle = argv[1];
  // The chain stops at the first list that fails; files written before it stay on disk and the
  // exit code is 1. Code 2 is kept for a wrong argument count.
  const bool written = write_grain(bundle) && write_halation(bundle) && write_bloom(bundle) &&
                       write_film_breath(bundle) && write_gate_weave(bundle) && write_film_damage(bundle);
  return written ? 0 : 1;
}
