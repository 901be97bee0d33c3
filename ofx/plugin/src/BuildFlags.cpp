/*
 * Turns the bit mask of built tools into the include flags of a State. Plain tools map one bit to
 * one flag. The input, the print group and film breath depend on several bits or on each other,
 * and the print flags must be settled before the film breath block, which reads them.
 */
#include "lumidrex/ofx/plugin/BuildFlags.h"

#include "lumidrex/ofx/tool/ToolBits.h"

namespace lumidrex::ofx {

void write_build_flags(State& state, std::uint32_t mask) {
  using tool::any;
  if (any(mask, tool::input)) {
    state.input.enabled = true;
    state.input.camera.include = any(mask, tool::camera);
    state.input.ca_reduction.include = any(mask, tool::ca_reduction);
  } else {
    // Without the input bit the camera and ca_reduction flags keep whatever the caller's State
    // held; only the enclosing flag is cleared.
    state.input.include = false;
  }
  state.film.include = any(mask, tool::film_profile);
  // Set outside the input branch, so it follows its own bit even when input.include has just been
  // cleared.
  state.input.developer.include = any(mask, tool::developer);
  state.film_compression.include = any(mask, tool::film_compression);
  state.expand.include = any(mask, tool::film_expand);
  auto& print = state.print_options;
  // One of the three bits opens the group. With color_head alone, print.include is false and
  // color_head.include true; with print_media alone, the else branch clears all three.
  if (any(mask, tool::print | tool::color_head | tool::film_breath)) {
    print.include = any(mask, tool::print | tool::film_breath);
    print.color_head.include = any(mask, tool::color_head | tool::film_breath);
    print.print_media.include = any(mask, tool::print_media);
  } else {
    print.include = print.color_head.include = print.print_media.include = false;
  }
  state.output.false_colors.include = any(mask, tool::monitor_colors);
  state.grain_options.include = any(mask, tool::grain);
  state.halation_options.include = any(mask, tool::halation);
  state.bloom_options.include = any(mask, tool::bloom);
  state.vignette_options.include = any(mask, tool::vignette);
  state.film_breath.include = any(mask, tool::film_breath);
  if (state.film_breath.include) {
    // Film breath moves the print and colour head values: they are built, switched off.
    if (!print.include) {
      print.enabled = false;
      print.include = true;
    }
    if (!print.color_head.include) {
      print.color_head.enabled = false;
      print.color_head.include = true;
    }
  }
  state.gate_weave.include = any(mask, tool::gate_weave);
  state.film_damage.include = any(mask, tool::film_damage);
  state.overscan.include = any(mask, tool::overscan);
  state.output.include = any(mask, tool::output);
  state.blur.include = any(mask, tool::blur);
  state.color_checker.include = any(mask, tool::color_checker);
}

}  // namespace lumidrex::ofx
