#include "lumidrex/film/processor/Base.h"

#include "lumidrex/state/ColorSpaceLuts.h"

namespace lumidrex::processor {
namespace {

// The colour-space transforms run whenever a film tool is on, otherwise only for a source that
// is not in the input's default space.
bool active(const State& s) {
  const bool tool_on = s.input.ca_reduction.enabled || s.expand.enabled || s.print_options.enabled ||
                       s.print_options.color_head.enabled || s.film.enabled || s.grain_options.enabled ||
                       s.bloom_options.enabled || s.halation_options.enabled || s.vignette_options.enabled ||
                       s.film_breath.enabled;
  return tool_on || s.input.space.id != s.input.default_space.id;
}

}  // namespace

const StreamColorSpace& cineon_print_log_space() {
  static const StreamColorSpace space = [] {
    StreamColorSpace s;
    s.type = QVRT_ColorSpace;
    s.expandable = 0;
    s.transform_lut.is_identity = 0;
    s.transform_lut.forward = color_space_lut(ColorSpaceLut::cineon_log_forward);
    s.transform_lut.inverse = color_space_lut(ColorSpaceLut::cineon_print_log_inverse);
    s.id = "cineon_print_log";
    s.name = "Cineon Film Log";
    return s;
  }();
  return space;
}

std::vector<NamedKernel> BaseKernels::named() const {
  return {{"stream_in", stream_in},
          {"stream_out", stream_out},
          {"stream_print", stream_print},
          {"source_boost", source_boost},
          {"film_compression", film_compression},
          {"camera_profile", camera_profile},
          {"ca_reduction", ca_reduction},
          {"white_balance", white_balance},
          {"film_grain", film_grain},
          {"scan_grain", scan_grain},
          {"halation", halation},
          {"bloom", bloom},
          {"halation_bloom", halation_bloom},
          {"film_normalize", film_normalize},
          {"film_profile", film_profile},
          {"print_profile", print_profile},
          {"expand", expand},
          {"film_print", film_print},
          {"saturation", saturation},
          {"color_head", color_head},
          {"vignette", vignette},
          {"film_damage", film_damage},
          {"overscan", overscan}};
}

Base::Base(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
           const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
           const std::string& library_path)
    : Filter(command_queue, source, destination, wait_until_completed, library_path) {
  set_name("Base Filter");
  build(state);
}

Base::~Base() = default;

template <class K>
void Base::listen(const std::shared_ptr<K>& kernel) {
  if (!kernels_.overscan) return;
  // The listener lives in the overscan kernel; the target may be gone (or never built).
  OverscanKernel* overscan = kernels_.overscan.get();
  overscan->add_listener([overscan, target = std::weak_ptr<K>(kernel)] {
    if (const auto k = target.lock()) k->set_overscan_mask(overscan->get_overscan_mask());
  });
}

void Base::build(const State& state) {
  const void* queue = get_command_queue();
  const bool wait = get_wait_until_completed();
  const std::string& library = get_library_path();
  auto& k = kernels_;
  const auto make = [&](auto& member) {
    using K = typename std::decay_t<decltype(member)>::element_type;
    member = std::make_shared<K>(queue, state, nullptr, nullptr, wait, library);
    return member;
  };
  const auto stream = [&](const StreamColorSpace& space, QVRT_TransformDirection direction) {
    return std::make_shared<StreamTransform>(queue, nullptr, nullptr, space, direction, 1.0f, wait, library);
  };
  const auto& input = state.input;
  const auto& print = state.print_options;

  if (input.camera.include || input.include) {
    k.stream_in = stream(input.space, QVRT_Inverse);
    k.stream_out = stream(input.space, QVRT_Forward);
    add(k.stream_in, input.space_active, true);
  }
  if (input.include) {
    make(k.source_boost);
    // Without the camera the source boost is built but never runs.
    if (input.camera.include) add(k.source_boost, true, true).add(make(k.camera_profile), true, true);
    if (input.ca_reduction.include) add(make(k.ca_reduction), true, false);
    add(make(k.white_balance), true, true);
  }
  if (state.film_compression.include) add(make(k.film_compression), true, true);
  // Film damage is built here and added after the colour head; its listener comes first.
  if (state.film_damage.include) make(k.film_damage);
  if (state.overscan.include) make(k.overscan);
  listen(k.film_damage);
  // Halation and bloom: the mixer when both are built, else each alone. They run before the
  // overscan, so their listeners give them a run's mask for their next run.
  if (state.halation_options.include && state.bloom_options.include) {
    add(make(k.halation_bloom), true, false);
    listen(k.halation_bloom);
  } else {
    if (state.halation_options.include) {
      add(make(k.halation), true, false);
      listen(k.halation);
    }
    if (state.bloom_options.include) {
      add(make(k.bloom), true, false);
      listen(k.bloom);
    }
  }
  // Vignette, then the overscan: the vignette registers no listener, since it is switched off
  // whenever the overscan runs (which then draws the vignette itself).
  if (state.vignette_options.include) add(make(k.vignette), true, true);
  if (k.overscan) add(k.overscan, true, true);
  // Grain: both kernels, the type choosing which one runs; the film grain takes the gate mask.
  if (state.grain_options.include) {
    make(k.film_grain);
    make(k.scan_grain);
    listen(k.film_grain);
    add(k.film_grain, state.grain_options.type == 0, false).add(k.scan_grain, state.grain_options.type == 1, false);
  }
  if (print.include) add(make(k.film_print), true, true);
  if (state.film.include) {
    // The normaliser runs before the profile, though it is built after it.
    make(k.film_profile);
    k.film_normalize = std::make_shared<FilmNormalizeKernel>(queue, nullptr, nullptr, false, wait, library);
    add(k.film_normalize, true, true).add(k.film_profile, true, true);
  }
  if (print.include && print.print_media.include) {
    add(make(k.print_profile), true, true);
    k.stream_print = stream(cineon_print_log_space(), QVRT_Inverse);
    add(k.stream_print, false, true);
  }
  if (state.expand.include) add(make(k.expand), true, true);
  if (print.color_head.include || state.film_breath.include) {
    add(make(k.color_head), false, true);
    listen(k.color_head);
  }
  if (k.film_damage) add(k.film_damage, true, true);
  if (print.include || state.film_breath.include) add(make(k.saturation), true, true);
  if (k.stream_out) add(k.stream_out, state.output.space_active, true);
}

void Base::set_mask(const std::shared_ptr<TextureHolder>& mask) { mask_ = mask; }

void Base::drop_gate_masks() {
  const auto drop = [](const auto& kernel) {
    if (kernel) kernel->set_overscan_mask(nullptr);
  };
  auto& k = kernels_;
  drop(k.halation_bloom);
  drop(k.halation);
  drop(k.bloom);
  drop(k.vignette);
  drop(k.film_grain);
  drop(k.color_head);
  drop(k.film_damage);
}

void Base::update(const State& state) {
  auto& k = kernels_;
  // Kernels that were not built are skipped; one built but not in the chain (the source boost
  // without the camera) ignores its switch.
  const auto enable = [this](const auto& kernel, bool on) {
    if (kernel) set_enabled(kernel, on);
  };
  // With the overscan off: the owner's mask as the masked kernels' kernel mask, and no gate
  // mask, whether a listener reaches the kernel or not.
  const bool gate = state.overscan.enabled;
  const auto region = [&](const auto& kernel) {
    if (!gate) kernel->set_mask(mask_);
  };
  if (!gate) drop_gate_masks();
  const bool a = active(state);
  const auto& input = state.input;
  const auto& print = state.print_options;
  const bool camera = input.space.type == QVRT_Camera && input.camera.enabled;
  const bool printing = state.film_breath.enabled || print.enabled;

  enable(k.stream_in, a && input.space_active);
  if (k.film_compression) {
    k.film_compression->set_state(state);
    enable(k.film_compression, state.film_compression.enabled);
  }
  if (k.source_boost) k.source_boost->set_state(state);
  // Without the camera, the camera kernel keeps the transform it has.
  if (k.camera_profile && camera) k.camera_profile->set_state(state);
  enable(k.source_boost, input.enabled);
  enable(k.camera_profile, camera);
  if (k.ca_reduction) {
    k.ca_reduction->set_state(state);
    enable(k.ca_reduction, input.ca_reduction.enabled);
  }
  if (k.white_balance) {
    k.white_balance->set_state(state);
    enable(k.white_balance, input.enabled);
  }
  const bool halation = state.halation_options.enabled, bloom = state.bloom_options.enabled;
  if (k.halation_bloom) {
    // Both off: the mixer keeps the State it has.
    if (halation || bloom) {
      region(k.halation_bloom);
      k.halation_bloom->set_state(state);
    }
    enable(k.halation_bloom, halation || bloom);
  }
  if (k.halation) {
    region(k.halation);
    k.halation->set_state(state);
    enable(k.halation, halation);
  }
  if (k.bloom) {
    region(k.bloom);
    k.bloom->set_state(state);
    enable(k.bloom, bloom);
  }
  if (k.vignette) {
    region(k.vignette);
    k.vignette->set_state(state);
    // With the overscan on, the overscan kernel draws the vignette.
    enable(k.vignette, state.vignette_options.enabled && !gate);
  }
  if (k.film_print) {
    k.film_print->set_state(state);
    enable(k.film_print, printing);
  }
  if (k.saturation) {
    k.saturation->set_state(state);
    enable(k.saturation, printing);
  }
  const auto& grain = state.grain_options;
  if (k.film_grain) {
    region(k.film_grain);
    k.film_grain->set_state(state);
    enable(k.film_grain, grain.type == 0 && grain.enabled);
  }
  if (k.scan_grain) {
    k.scan_grain->set_state(state);
    enable(k.scan_grain, grain.type == 1 && grain.enabled);
  }
  if (k.film_normalize) {
    bool on = false;
    if (print.print_media.profile.id == "linear")
      on = state.film.enabled;
    else if (state.film.profile.normalize)
      on = state.film.enabled || print.enabled;
    enable(k.film_normalize, on);
    if (k.film_profile) {
      k.film_profile->set_state(state);
      enable(k.film_profile, state.film.enabled);
    }
  }
  if (k.print_profile) {
    k.print_profile->set_state(state);
    enable(k.print_profile, print.print_media.profile.is_exist && print.enabled);
  }
  enable(k.stream_print, print.cineon_print_space && print.enabled);
  if (k.color_head) {
    k.color_head->set_state(state);
    enable(k.color_head, state.film_breath.enabled || print.color_head.enabled);
  }
  if (k.overscan) {
    k.overscan->set_state(state);
    enable(k.overscan, state.overscan.enabled);
  }
  if (k.film_damage) {
    region(k.film_damage);
    k.film_damage->set_state(state);
    enable(k.film_damage, state.film_damage.enabled);
  }
  if (k.expand) {
    k.expand->set_state(state);
    enable(k.expand, state.expand.enabled);
  }
  enable(k.stream_out, a && state.output.space_active);
}

}  // namespace lumidrex::processor
