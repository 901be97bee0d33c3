/*
 * Runs the fast blur, the edge map and the per-lane Gaussian on float buffers with four channels
 * per texel. A blur launches its passes through pooled buffers and returns a small result holding
 * a mode, the data and what the last step still needs. The consuming kernel binds that result and
 * places its own arguments from the index that bind returns. This lets a full-size blur stop after
 * its row pass and leave the column direction to the consumer. The edge map chains these pieces:
 * soften, luma, derivative, then a second blur back into the edges buffer.
 */
#include "lumidrex/gpu/BufferBlurs.h"

#include <algorithm>
#include <any>

#include "lumidrex/gpu/GaussianBlur.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

// A texel takes 16 bytes. The minimum of one texel keeps an empty frame from asking the pool for a
// zero-sized buffer.
std::shared_ptr<MemoryHolder> texel_buffer(const void* command_queue, std::uint64_t width, std::uint64_t height) {
  return TexturePool::shared().buffer(command_queue, std::max<std::uint64_t>(width * height, 1) * 4 * sizeof(float));
}

// One work item covers four texels of a row, rounded up: a width of 10 gives 3 items, the last
// with only two texels inside the row.
CommandEncoder::Size texel_quads(std::uint64_t width, std::uint64_t height) { return {(width + 3) / 4, height, 1}; }

namespace {

// Local memory of a fast blur pass whose items take four texels of a row: the group's rows
// with a row more (the input pass) or a column more (the row pass).
std::uint64_t fast_blur_local_bytes(const Function& f, const CommandEncoder::Size& size, bool extra_row) {
  const ComputeSize grid = f.compute_size(size);
  // The local width counts items, hence the factor of four. A group of 8 by 4 items spans 32
  // texels, so the input pass needs 32 x 5 x 16 = 2560 bytes and the row pass 33 x 4 x 16 = 2112.
  const std::uint64_t row = grid.local_width * 4;
  return (row + (extra_row ? 0 : 1)) * (grid.local_height + (extra_row ? 1 : 0)) * 4 * sizeof(float);
}

// Fills seven consecutive arguments and returns the next free index, so the order here has to
// match the parameter order of every kernel that takes the taps.
std::uint32_t bind_taps(CommandEncoder& encoder, std::uint32_t at, const FastBlur::Options& o) {
  encoder.set(o.weights, at);
  encoder.set(o.offsets, at + 1);
  encoder.set(static_cast<std::int32_t>(o.samples), at + 2);
  encoder.set(o.taps, at + 3);
  encoder.set(static_cast<std::int32_t>(o.first_tap), at + 4);
  encoder.set(static_cast<std::int32_t>(o.tap_count), at + 5);
  encoder.set(o.reach, at + 6);
  return at + 7;
}

}  // namespace

// Takes eleven arguments in total, four here and seven taps, and returns first + 11. The taps are
// bound in every mode because one kernel signature serves all of them.
std::uint32_t FastBlurResult::bind(CommandEncoder& encoder, std::uint32_t first) const {
  encoder.set(mode, first);
  encoder.set(data, first + 1);
  encoder.set(width, first + 2);
  encoder.set(height, first + 3);
  return bind_taps(encoder, first + 4, options);
}

// Ends in one of three ways. A zero radius hands back the input, a scale of at most 1 stops after
// the row pass with mode 1, and a larger scale blurs rows and columns of a shrunken copy and gives
// mode 2. In mode 2 the result's width and height are the reduced ones, so a consumer must take
// the size from the result and not from the frame.
FastBlurResult fast_blur_passes(const FastBlur& blur, const std::shared_ptr<MemoryHolder>& input, std::int32_t w,
                                std::int32_t h) {
  FastBlurResult result;
  result.options = blur.get_options();
  if (blur.get_radius() == 0.0f) {  // a copy
    // No pass is launched: the result shares the caller's buffer, and writing to that buffer later
    // changes the result too.
    result.data = input;
    result.width = w;
    result.height = h;
    return result;
  }
  const auto queue = blur.get_command_queue();
  const bool wait = blur.get_wait_completed();
  const auto& library = blur.get_library_path();
  const auto& o = result.options;
  const bool reduced = o.scale > 1.0f;
  // A frame smaller than the reduction still blurs at one work pixel per axis at least.
  const std::int32_t rw = reduced ? std::max<std::int32_t>(static_cast<std::int32_t>(static_cast<float>(w) / o.scale), 1) : w;
  // The division truncates: a height of 1080 at scale 2.5 becomes 432, while 3 at scale 4 would
  // become 0 and is raised to 1.
  const std::int32_t rh = reduced ? std::max<std::int32_t>(static_cast<std::int32_t>(static_cast<float>(h) / o.scale), 1) : h;
  const CommandEncoder::Size quads = texel_quads(static_cast<std::uint64_t>(rw), static_cast<std::uint64_t>(rh));

  // At full size the row pass mixes rows y - 1 and y itself; a reduced copy is made first.
  std::shared_ptr<MemoryHolder> rows_input = input;
  if (reduced) {
    rows_input = texel_buffer(queue, static_cast<std::uint64_t>(rw), static_cast<std::uint64_t>(rh));
    // The function has a name because its own argument callback asks it for the work-group size,
    // from which the local memory is computed.
    Function pass(queue, "kernel_fast_blur_input_buffer", wait, library);
    pass.execute([&](CommandEncoder& encoder) {
      encoder.set(input, 0);
      encoder.set(w, 1);
      encoder.set(h, 2);
      encoder.set(rows_input, 3);
      encoder.set(rw, 4);
      encoder.set(rh, 5);
      encoder.set(std::int32_t{o.scale > 2.0f ? 2 : 1}, 6);
      encoder.set_local(fast_blur_local_bytes(pass, quads, true), 7);
      return quads;
    });
  }
  const auto line = texel_buffer(queue, static_cast<std::uint64_t>(rw), static_cast<std::uint64_t>(rh));
  Function rows(queue, "kernel_fast_blur_rows", wait, library);
  rows.execute([&](CommandEncoder& encoder) {
    encoder.set(rows_input, 0);
    encoder.set(line, 1);
    encoder.set(rw, 2);
    encoder.set(rh, 3);
    const auto next = bind_taps(encoder, 4, o);
    encoder.set_local(fast_blur_local_bytes(rows, quads, false), next);
    // Tells the row pass whether to mix neighbouring rows itself; after the input pass it must not
    // do so again.
    encoder.set(std::int32_t{reduced ? 0 : 1}, next + 1);
    return quads;
  });
  if (!reduced) {
    result.mode = 1;
    result.data = line;
    result.width = w;
    result.height = h;
    return result;
  }
  const auto out = texel_buffer(queue, static_cast<std::uint64_t>(rw), static_cast<std::uint64_t>(rh));
  Function columns(queue, "kernel_fast_blur_columns_buffer", wait, library);
  columns.execute([&](CommandEncoder& encoder) {
    encoder.set(line, 0);
    encoder.set(out, 1);
    encoder.set(rw, 2);
    encoder.set(rh, 3);
    // The inner call binds arguments 4 to 10 and returns 11, which becomes the index of this last
    // flag.
    encoder.set(std::int32_t{1}, bind_taps(encoder, 4, o));
    return quads;
  });
  result.mode = 2;
  result.data = out;
  result.width = rw;
  result.height = rh;
  return result;
}

// Turns a result of any mode into a plain full-size buffer. The launch covers w by h, the output
// size, even when the result's data is smaller.
void write_fast_blur_result(const Function& owner, const FastBlurResult& result, const std::shared_ptr<MemoryHolder>& out,
                            std::int32_t w, std::int32_t h, bool round) {
  Function pass(owner.get_command_queue(), "kernel_fast_blur_result_buffer", owner.get_wait_completed(),
                owner.get_library_path());
  pass.execute([&](CommandEncoder& encoder) {
    const auto next = result.bind(encoder, 0);
    encoder.set(out, next);
    encoder.set(w, next + 1);
    encoder.set(h, next + 2);
    encoder.set(std::int32_t{round ? 1 : 0}, next + 3);
    return texel_quads(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
  });
}

void write_edge_map(const Function& owner, const EdgesDetector::Options& options,
                    const std::shared_ptr<MemoryHolder>& input, const std::shared_ptr<MemoryHolder>& edges,
                    std::int32_t w, std::int32_t h) {
  const auto queue = owner.get_command_queue();
  const bool wait = owner.get_wait_completed();
  const auto& library = owner.get_library_path();
  // Gives 1 for half float and 0 otherwise. The kernels receive it as their rounding flag,
  // separately for the softened image and for the edges, since the two default formats can differ.
  const auto half = [](TextureDesc::PixelFormat f) { return std::int32_t{f == TextureDesc::PixelFormat::half_float}; };
  const std::int32_t round_soft = half(default_pixel_format[static_cast<std::size_t>(TextureDesc::Type::texture2d)]);
  const std::int32_t round_edges = half(default_work_pixel_format);
  const auto texels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  // Luma has a single float per texel, a quarter of what texel_buffer would reserve.
  const auto luma = TexturePool::shared().buffer(queue, std::max<std::uint64_t>(texels, 1) * sizeof(float));
  const CommandEncoder::Size quads = texel_quads(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
  // This blur has no textures and serves only as a source of options, queue and library path for
  // fast_blur_passes. More detail means less softening: detail 1 gives radius 1, detail 0.5 gives
  // 8.5 and detail 0 gives 16.
  FastBlur blur(queue, nullptr, nullptr, (1.0f - options.detail) * 15.0f + 1.0f, 0, wait, library);
  const auto softened = fast_blur_passes(blur, input, w, h);
  Function(queue, "kernel_fast_blur_luma_buffer", wait, library).execute([&](CommandEncoder& encoder) {
    const auto next = softened.bind(encoder, 0);
    encoder.set(luma, next);
    encoder.set(w, next + 1);
    encoder.set(h, next + 2);
    encoder.set(round_soft, next + 3);
    return quads;
  });
  Function(queue, "kernel_derivative_edges_luma", wait, library).execute([&](CommandEncoder& encoder) {
    encoder.set(luma, 0);
    encoder.set(edges, 1);
    encoder.set(w, 2);
    encoder.set(h, 3);
    encoder.set(options.radius, 4);
    encoder.set(options.edge_strength, 5);
    encoder.set(round_edges, 6);
    return quads;
  });
  // The radius may change now because the softened result has already been consumed by the luma
  // pass; the next call fetches the options again.
  blur.set_radius(options.blur_radius);
  // The edges buffer is both source and target. With a non-zero radius the passes end in a buffer
  // of their own, so the final write does not overwrite data it still has to read.
  write_fast_blur_result(owner, fast_blur_passes(blur, edges, w, h), edges, w, h, round_edges != 0);
}

// Computes the weights of all four lanes up front and decides how passes will run. A lane with no
// weights is not blurred.
LaneGaussian::LaneGaussian(const Function& owner, const math::float4& radius, const ChannelsTransform& transform,
                           int edge_mode, float accuracy)
    : owner_(owner), transform_(transform), edge_mode_(edge_mode) {
  GaussianBlurOptions options;
  options.radius = radius;
  options.accuracy = accuracy;
  const std::optional<std::any> data = options;
  folded_ = true;
  for (int i = 0; i < 4; ++i) {
    auto& lane = lanes_[static_cast<std::size_t>(i)];
    lane.scale = gaussian_weights(i, lane.weights, data);
    if (lane.weights.empty()) continue;
    any_ = true;
    // Folding needs every blurred lane at full size: one lane at another scale sends all of them
    // through the grouped path.
    folded_ = folded_ && lane.scale == 1.0f;
  }
  // With no blurred lane the loop would leave the flag at its initial true.
  folded_ = folded_ && any_;
}

std::uint32_t LaneGaussian::bind_curves(CommandEncoder& encoder, std::uint32_t first) const {
  math::uint4 lanes;
  // A lane takes part in the curve only if the transform enables it and it is blurred; an
  // unblurred lane would gain nothing from the conversion.
  for (std::size_t i = 0; i < 4; ++i) lanes[i] = transform_.enabled[i] != 0 && !lanes_[i].weights.empty() ? 1u : 0u;
  encoder.set(transform_.slope, first);
  encoder.set(transform_.offset, first + 1);
  encoder.set(lanes, first + 2);
  encoder.set(static_cast<std::int32_t>(transform_.type), first + 3);
  return first + 4;
}

// Interleaves the lanes' weights, four floats per tap, so one convolution can blur lanes of
// different lengths. The longest selected lane sets the tap count, and shorter ones are centred
// between zeros: with lengths 5 and 3 the shift is 2 - 1 = 1, so the short lane fills taps 1 to 3.
std::shared_ptr<MemoryHolder> LaneGaussian::pack(const std::array<bool, 4>& lanes, bool pass, std::int32_t& taps) const {
  std::size_t count = 1;
  for (std::size_t i = 0; i < 4; ++i)
    if (lanes[i]) count = std::max(count, lanes_[i].weights.size());
  std::vector<float> packed(count * 4, 0.0f);
  for (std::size_t i = 0; i < 4; ++i) {
    if (!lanes[i]) {
      // A single centre weight of one carries an unblurred lane through the convolution unchanged.
      // Without pass the lane keeps all-zero weights, which is acceptable for a group because the
      // merge takes only the lanes flagged as written.
      if (pass) packed[(count / 2) * 4 + i] = 1.0f;
      continue;
    }
    const auto& own = lanes_[i].weights;
    const std::size_t shift = count / 2 - own.size() / 2;
    for (std::size_t j = 0; j < own.size(); ++j) packed[(shift + j) * 4 + i] = own[j];
  }
  taps = static_cast<std::int32_t>(count);
  return MemoryHolder::Make(owner_.get_command_queue(), packed.data(), packed.size() * sizeof(float), 1);
}

// Returns the input untouched when no lane is blurred. The folded case runs the horizontal pass
// only and hands its weights on with mode 1; otherwise each scale group is blurred in both
// directions and merged.
LaneGaussian::Result LaneGaussian::passes(const std::shared_ptr<MemoryHolder>& input, std::int32_t w,
                                          std::int32_t h) const {
  Result result;
  result.data = input;
  if (!any_) return result;
  const auto queue = owner_.get_command_queue();
  const bool wait = owner_.get_wait_completed();
  const auto& library = owner_.get_library_path();
  const auto line_pass = [&](const char* kernel, const std::shared_ptr<MemoryHolder>& from,
                             const std::shared_ptr<MemoryHolder>& to, std::int32_t gw, std::int32_t gh,
                             const std::shared_ptr<MemoryHolder>& weights, std::int32_t taps) {
    Function(queue, kernel, wait, library).execute([&](CommandEncoder& encoder) {
      encoder.set(from, 0);
      encoder.set(to, 1);
      encoder.set(gw, 2);
      encoder.set(gh, 3);
      encoder.set(weights, 4);
      encoder.set(taps, 5);
      encoder.set(static_cast<std::int32_t>(edge_mode_), 6);
      return texel_quads(static_cast<std::uint64_t>(gw), static_cast<std::uint64_t>(gh));
    });
  };
  if (folded_) {
    std::array<bool, 4> blurred{};
    for (std::size_t i = 0; i < 4; ++i) blurred[i] = !lanes_[i].weights.empty();
    result.weights = pack(blurred, true, result.taps);
    result.data = texel_buffer(queue, static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
    line_pass("kernel_convolve4_horizontal", input, result.data, w, h, result.weights, result.taps);
    result.mode = 1;
    return result;
  }

  // Lanes of one resolution blurred together, each group at its own size, then merged over
  // the input.
  const auto merged = texel_buffer(queue, static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
  std::shared_ptr<MemoryHolder> base = input;
  std::array<bool, 4> done{};
  for (std::size_t first = 0; first < 4; ++first) {
    if (lanes_[first].weights.empty() || done[first]) continue;
    // Collects the lanes whose scale is exactly equal to this one. With lanes 0 and 2 at 0.5, lane
    // 1 at 0.25 and lane 3 unblurred, the groups are {0, 2} and {1}.
    std::array<bool, 4> group{};
    for (std::size_t i = first; i < 4; ++i)
      if (!lanes_[i].weights.empty() && lanes_[i].scale == lanes_[first].scale) group[i] = done[i] = true;
    ChannelsDesc desc;
    desc.width = static_cast<std::uint64_t>(w);
    desc.height = static_cast<std::uint64_t>(h);
    // All four channels get the group's scale, so channel 0 can stand for the size of the whole
    // group.
    desc.scale.fill({lanes_[first].scale, lanes_[first].scale});
    const auto gw = static_cast<std::int32_t>(desc.channel_width(0));
    const auto gh = static_cast<std::int32_t>(desc.channel_height(0));
    if (gw == 0 || gh == 0) continue;  // no buffer: nothing is written
    std::int32_t taps = 0;
    const auto weights = pack(group, false, taps);
    // The two buffers alternate: the split fills a, the horizontal pass writes b, the vertical
    // pass returns to a, and the merge reads a.
    const auto a = texel_buffer(queue, static_cast<std::uint64_t>(gw), static_cast<std::uint64_t>(gh));
    const auto b = texel_buffer(queue, static_cast<std::uint64_t>(gw), static_cast<std::uint64_t>(gh));
    const CommandEncoder::Size group_size{static_cast<std::uint64_t>(gw), static_cast<std::uint64_t>(gh), 1};
    Function(queue, "kernel_lanes_split", wait, library).execute([&](CommandEncoder& encoder) {
      encoder.set(input, 0);
      encoder.set(w, 1);
      encoder.set(h, 2);
      encoder.set(a, 3);
      encoder.set(gw, 4);
      encoder.set(gh, 5);
      bind_curves(encoder, 6);
      return group_size;
    });
    line_pass("kernel_convolve4_horizontal", a, b, gw, gh, weights, taps);
    line_pass("kernel_convolve4_vertical", b, a, gw, gh, weights, taps);
    Function(queue, "kernel_lanes_merge", wait, library).execute([&](CommandEncoder& encoder) {
      encoder.set(a, 0);
      encoder.set(gw, 1);
      encoder.set(gh, 2);
      encoder.set(base, 3);
      encoder.set(merged, 4);
      encoder.set(w, 5);
      encoder.set(h, 6);
      math::uint4 written;
      for (std::size_t i = 0; i < 4; ++i) written[i] = group[i] ? 1u : 0u;
      encoder.set(written, 7);
      bind_curves(encoder, 8);
      return CommandEncoder::Size{static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), 1};
    });
    // Later groups merge over the earlier output rather than the input, which keeps the lanes
    // already blurred. From then on base and merged are the same buffer.
    base = merged;
  }
  if (base != input) {  // else no group had a buffer: nothing was blurred
    result.mode = 2;
    result.data = merged;
  }
  return result;
}

// Uses nine arguments and returns first + 9. OpenCL refuses a launch while a kernel argument is
// unset, so the weights slot is filled even when the mode has no weights.
std::uint32_t LaneGaussian::Result::bind(CommandEncoder& encoder, std::uint32_t first, const LaneGaussian& blur) const {
  encoder.set(mode, first);
  encoder.set(data, first + 1);
  // Mode 1 reads the weights; the others bind the data in their place.
  if (weights)
    encoder.set(weights, first + 2);
  else
    encoder.set(data, first + 2);
  encoder.set(taps, first + 3);
  encoder.set(static_cast<std::int32_t>(blur.edge_mode_), first + 4);
  return blur.bind_curves(encoder, first + 5);
}

}  // namespace lumidrex
