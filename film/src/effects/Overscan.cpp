#include "lumidrex/film/effects/Overscan.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "lumidrex/core/Hash.h"
#include "lumidrex/film/RegionRecord.h"
#include "lumidrex/film/effects/ViewportOverlay.h"
#include "lumidrex/film/effects/Vignette.h"
#include "lumidrex/film/gate/GateRepository.h"
#include "lumidrex/film/gate/OverscanAssembler.h"
#include "lumidrex/film/gate/OverscanOverlay.h"
#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/gpu/TransformKernel.h"

namespace lumidrex {
namespace {

constexpr const char* kKernelName = "kernel_lumidrex_pass";

// A quarter turn back (destination pixel (x, y) takes (y, width - 1 - x)) over size.
void turn_back(const void* queue, const std::shared_ptr<TextureHolder>& from, const std::shared_ptr<TextureHolder>& to,
               const TextureDesc& size) {
  Function rotate(queue, "kernel_rotate90", default_wait_until_completed, {});
  rotate.execute([&](CommandEncoder& encoder) {
    encoder.set(from, 0);
    encoder.set_output(to, 1);
    encoder.set(std::int32_t{2}, 2);
    return CommandEncoder::Size{size.width, size.height, 1};
  });
}

}  // namespace

OverscanGeometry overscan_geometry(const OverscanBundleDefinition& definition, const states::Overscan& overscan,
                                   const TextureDesc& desc) {
  TextureDesc gate = desc;
  const math::float2 gate_size = definition.gate_size();
  gate.width = static_cast<std::uint64_t>(gate_size(0));
  gate.height = static_cast<std::uint64_t>(gate_size(1));

  OverscanGeometry g;
  g.fill = definition.fill_zoom(desc, gate);
  g.scale = definition.scale_zoom(overscan, desc, gate);
  g.lens = definition.lens_zoom(overscan, gate, desc);
  float ox = remap_parameter(overscan.offset_x), oy = remap_parameter(overscan.offset_y);
  if (overscan.film_orientation == 1) std::swap(ox, oy);
  const math::float2 centre = definition.gate_center();
  g.ex = centre(0) - 0.5f;
  if (overscan.flip) g.ex = -g.ex;
  // A window centred on its frame and no wider than the picture's proportions fills at 1.
  g.k = g.fill == 1.0f ? 1.0f : (g.fill - g.scale) / (g.fill - 1.0f);
  g.ey = centre(1) - 0.5f;
  g.tx = g.ex * g.k + ox;
  g.ty = oy + g.ey;
  return g;
}

OverscanKernel::OverscanKernel(const void* command_queue, const State& state,
                               const std::shared_ptr<TextureHolder>& source,
                               const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                               const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path),
      OverscanMask() {
  // The fallback copy of equal sizes reads its own texel; textures of different sizes are never one.
  set_reads_own_texel_only(true);
}

OverscanKernel::~OverscanKernel() = default;

void OverscanKernel::set_state(const State& state) {
  StateKernel::set_state(state);
  if (!state_.overscan.enabled) drop_mask();
}

void OverscanKernel::drop_mask() {
  if (get_overscan_mask()) publish_overscan_mask(nullptr);
}

void OverscanKernel::fallback() {
  drop_mask();
  if (state_.vignette_options.enabled)
    VignetteKernel(get_command_queue(), state_, get_source(), get_destination(), get_wait_completed(),
                   get_library_path())
        .process();
  else
    StateKernel::process();
}

void OverscanKernel::set_one_pass(bool on) { one_pass_ = on; }

// Steps 5 to 10 in one launch: the frame and its mask written straight from the picture and the
// gate cache's pieces, as the transform, the vignette, the assembly, the crops and the two
// overlays would leave them. False when the gate cache has no pieces.
bool OverscanKernel::compose(const std::shared_ptr<TextureHolder>& src, const std::shared_ptr<TextureHolder>& target,
                             const std::shared_ptr<TextureHolder>& mask,
                             const std::shared_ptr<const OverscanBundleDefinition>& definition,
                             const OverscanGeometry& g, const states::Vignette* vignette) {
  const void* queue = get_command_queue();
  const auto pieces = OverscanAssembler(src, definition, state_.overscan).pieces();
  if (!pieces) return false;
  // The part of the layer laid over the frame: as the crop of a layer larger than the frame.
  const auto gw = static_cast<std::int64_t>(pieces->desc.width), gh = static_cast<std::int64_t>(pieces->desc.height);
  const auto ww = static_cast<std::int64_t>(src->get_width()), wh = static_cast<std::int64_t>(src->get_height());
  std::int64_t left = 0, top = 0, width = gw, height = gh;
  if (gw > ww || gh > wh) {
    const auto margin = [](std::int64_t extent, float fraction) {
      return static_cast<std::int64_t>(std::floor(static_cast<float>(extent) * fraction));
    };
    const float fw = static_cast<float>(gw), fh = static_cast<float>(gh);
    const float side = gw > ww ? (fw - static_cast<float>(ww)) / fw * 0.5f : 0.0f;
    const float edge = gh > wh ? (fh - static_cast<float>(wh)) / fh * 0.5f : 0.0f;
    left = margin(gw, side);
    top = margin(gh, edge);
    width = gw - 2 * left;
    height = gh - 2 * top;
    if (width <= 0 || height <= 0) return false;
  }
  const auto transparent = [&] {
    TextureDesc d;
    d.width = d.height = 1;
    return TexturePool::shared().texture(queue, d, true);
  };
  const VignetteArguments v = vignette ? vignette_arguments(*vignette) : VignetteArguments{};
  const auto buffer = MemoryHolder::Make(queue, &pieces->params, sizeof(pieces->params), TextureDesc::kReadWrite);
  Function frame(queue, "kernel_lumidrex_overscan_frame", default_wait_until_completed, {});
  frame.set_writes_every_texel(true);
  frame.execute([&](CommandEncoder& encoder) {
    encoder.set(src, 0);
    encoder.set_output(target, 1);
    encoder.set_output(mask, 2);
    encoder.set(pieces->gate_left, 3);
    encoder.set(pieces->gate_right, 4);
    encoder.set(pieces->gate_top ? pieces->gate_top : transparent(), 5);
    encoder.set(pieces->gate_bottom ? pieces->gate_bottom : transparent(), 6);
    encoder.set(pieces->perforation_left, 7);
    encoder.set(pieces->perforation_right, 8);
    encoder.set(buffer, 9);
    encoder.set(math::int2{static_cast<std::int32_t>(gw), static_cast<std::int32_t>(gh)}, 10);
    encoder.set(math::int2{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)}, 11);
    encoder.set(math::int2{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}, 12);
    encoder.set(g.lens, 13);
    encoder.set(math::float2{-g.tx, -g.ty}, 14);
    encoder.set(std::int32_t{vignette ? 1 : 0}, 15);
    encoder.set(v.center_point, 16);
    encoder.set(v.start_point, 17);
    encoder.set(v.end_point, 18);
    encoder.set(v.exposure, 19);
    encoder.set(v.ratio, 20);
    encoder.set(v.opacity, 21);
    return CommandEncoder::Size{target->get_width(), target->get_height(), 1};
  });
  return true;
}

void OverscanKernel::process() {
  const void* queue = get_command_queue();
  auto& pool = TexturePool::shared();
  const auto source = get_source();
  const auto destination = get_destination();
  if (!source || !destination) return StateKernel::process();  // fails as every kernel does
  std::shared_ptr<TextureHolder> src = source;
  TextureDesc desc0 = src->get_desc();

  // 1. A window of a larger frame goes to its place in that frame; the rest is opaque red.
  const auto region = region_of(get_mask());
  if (region) {
    const float w = static_cast<float>(src->get_width()) / (*region)[2];
    const float h = static_cast<float>(src->get_height()) / (*region)[3];
    desc0.width = static_cast<std::uint64_t>(w);
    desc0.height = static_cast<std::uint64_t>(h);
    auto full = pool.texture(queue, desc0);
    ViewportOverlayKernel(queue, source, full, source, math::float2{w * (*region)[0], h * (*region)[1]},
                          default_wait_until_completed, {})
        .process();
    src = full;
  }

  // 2, 3. The overscan and its format.
  if (!state_.overscan.enabled) return fallback();
  const states::Overscan& ov = state_.overscan;
  const auto& definition = find_by_id(gate_repository(), fnv1a64(ov.id));
  if (!definition) return fallback();

  // 4. Film lying horizontally: a quarter turn first, and back at the end.
  const bool turned = ov.film_orientation == 1;
  if (turned) src = TextureHolder::Rotate90(src, Rotate90Mode::counter_clockwise);
  const TextureDesc desc = src->get_desc();
  const auto work = pool.texture(queue, desc);

  const OverscanGeometry g = overscan_geometry(*definition, ov, desc);
  // 8. The vignette under the gate follows the window, not the user's offset.
  const auto& vignette = state_.vignette_options;
  const bool vignette_on = vignette.include && vignette.enabled;
  states::Vignette under = vignette;
  under.gradient.first.value *= g.lens;
  under.position.coord(0) += 2.0f * g.ex * g.k;
  under.position.coord(1) += 2.0f * g.ey;
  if (turned) under.ratio.value = -under.ratio.value;

  std::shared_ptr<TextureHolder> target = turned || region ? pool.texture(queue, desc) : destination;
  std::shared_ptr<TextureHolder> mask;
  if (one_pass_ && target->get_width() == desc.width && target->get_height() == desc.height) {
    mask = pool.texture(queue, desc);
    if (!compose(src, target, mask, definition, g, vignette_on ? &under : nullptr)) return fallback();
  } else {
    // 5 to 7. The picture moved to the gate window and shrunk by the lens zoom.
    const auto work = pool.texture(queue, desc);
    TransformKernel::Options placement;
    placement.x = -g.tx;
    placement.y = -g.ty;
    placement.scale_x = g.lens;
    placement.scale_y = g.lens;
    TransformKernel(queue, placement, src, work, default_wait_until_completed, {}).process();
    if (vignette_on) {
      State st = state_;
      st.vignette_options = under;
      VignetteKernel(queue, st, work, work, get_wait_completed(), get_library_path()).process();
    }

    // 9. The gate layer, cut to the picture where it is larger.
    const auto layer = OverscanAssembler(work, definition, ov).assemble();
    if (!layer) return fallback();
    auto image = layer->image, damage_mask = layer->damage_mask;
    const float gw = static_cast<float>(image->get_width()), gh = static_cast<float>(image->get_height());
    const float ww = static_cast<float>(work->get_width()), wh = static_cast<float>(work->get_height());
    if (gw > ww || gh > wh) {
      const float side = gw > ww ? (gw - ww) / gw * 0.5f : 0.0f;
      const float edge = gh > wh ? (gh - wh) / gh * 0.5f : 0.0f;
      image = TextureHolder::Crop(image, side, side, edge, edge);
      damage_mask = TextureHolder::Crop(damage_mask, side, side, edge, edge);
    }

    // 10. The gate over the picture; the mask placed exactly like it on a zeroed texture.
    OverscanOverlayKernel overlay(queue, nullptr, nullptr, image, {1.0f, false, false}, default_wait_until_completed);
    overlay.process(work, target);
    mask = pool.texture(queue, target->get_desc(), true);
    overlay.set_overlay(damage_mask);
    overlay.process(mask, mask);
  }

  // 11. Back to the source's orientation and window, then publish.
  if (turned) {
    const auto back = region ? pool.texture(queue, desc0) : destination;
    turn_back(queue, target, back, desc0);
    auto mask_back = pool.texture(queue, desc0);
    turn_back(queue, mask, mask_back, desc0);
    target = back;
    mask = mask_back;
  }
  if (region) {
    const float l = (*region)[0], t = (*region)[1];
    const float r = 1.0f - (*region)[2] - l, b = 1.0f - (*region)[3] - t;
    target = TextureHolder::Crop(target, l, r, t, b);
    ViewportOverlayKernel(queue, target, destination, target, math::float2{0.0f, 0.0f}, default_wait_until_completed,
                          {})
        .process();
    mask = TextureHolder::Crop(mask, l, r, t, b);
  }
  publish_overscan_mask(mask);
}

}  // namespace lumidrex
