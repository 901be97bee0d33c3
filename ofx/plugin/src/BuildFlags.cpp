#include "lumidrex/ofx/plugin/BuildFlags.h"

namespace lumidrex::ofx {
namespace {

bool any(std::uint32_t mask, std::uint32_t bits) { return (mask & bits) != 0; }

}  // namespace

void write_build_flags(State& state, std::uint32_t mask) {
  if (any(mask, 0x1)) {
    state.input.enabled = true;
    state.input.camera.include = any(mask, 0x2);
    state.input.ca_reduction.include = any(mask, 0x4);
  } else {
    state.input.include = false;
  }
  state.film.include = any(mask, 0x8);
  state.input.developer.include = any(mask, 0x80000);
  state.film_compression.include = any(mask, 0x40000);
  state.expand.include = any(mask, 0x10);
  auto& print = state.print_options;
  if (any(mask, 0x40a0)) {
    print.include = any(mask, 0x4020);
    print.color_head.include = any(mask, 0x4080);
    print.print_media.include = any(mask, 0x40);
  } else {
    print.include = print.color_head.include = print.print_media.include = false;
  }
  state.output.false_colors.include = any(mask, 0x2000);
  state.grain_options.include = any(mask, 0x100);
  state.halation_options.include = any(mask, 0x200);
  state.bloom_options.include = any(mask, 0x800);
  state.vignette_options.include = any(mask, 0x1000);
  state.film_breath.include = any(mask, 0x4000);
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
  state.gate_weave.include = any(mask, 0x8000);
  state.film_damage.include = any(mask, 0x100000);
  state.overscan.include = any(mask, 0x200000);
  state.output.include = any(mask, 0x10000);
  state.blur.include = any(mask, 0x40000000);
  state.color_checker.include = any(mask, 0x80000000);
}

}  // namespace lumidrex::ofx
