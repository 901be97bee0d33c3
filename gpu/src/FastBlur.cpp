/*
 * Blurs an image with separate row and column passes, working on a reduced copy when the radius is
 * large. set_radius turns the radius into a reduction scale and a set of weights, and uploads them
 * as buffers. fast_process then reads the source into a buffer, blurs the rows and blurs the
 * columns; at full size the column pass writes the destination, otherwise an extra pass enlarges
 * the result. Because the source is read into a buffer first, source and destination may be the
 * same image when the radius is above zero.
 */
#include "lumidrex/gpu/FastBlur.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "lumidrex/gpu/BlurWeights.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

namespace {
// Returns the mode so the check can sit in an initialiser list, ahead of the first use of the
// value.
int checked_mode(int mode) {
  if (mode != 0 && mode != 1) throw std::invalid_argument("FastBlur: mode " + std::to_string(mode) + " is not supported");
  return mode;
}

// The count 4 * ceil(s) - 1 is odd, so there is a centre tap: s = 2.5 gives 11. It requires s
// above 0, as 0 would make the count negative; make_line_weights handles that case itself.
std::vector<float> gaussian_taps(float s) {
  std::vector<float> k;
  make_gaussian_weights(k, static_cast<std::size_t>(4 * static_cast<int>(std::ceil(s)) - 1), 2.0f * s / 3.0f);
  return k;
}
// The pairs' bilinear weights added up on integer offsets (each sample shifts by 0.1 pixel,
// as the filters read), from the first offset on.
std::vector<float> line_taps(const LineWeights& line, int& first, float& reach) {
  reach = 0.0f;
  for (const float o : line.offsets) reach = std::max(reach, o);
  // Splits a shifted position into the pixel below and the fraction towards the next: 1.4 becomes
  // 1.3, that is pixel 1 with t = 0.3.
  const auto lower = [](float p, float& t) {
    const float v = p - 0.1f;
    const float f = std::floor(v);
    t = v - f;
    return static_cast<int>(f);
  };
  float t = 0.0f;
  // With a reach of 1.4 the lowest position is -1.5, so first is -2. The highest is 1.3, so last
  // is 2 and five taps cover the range.
  first = lower(-reach, t);
  const int last = lower(reach, t) + 1;
  std::vector<float> taps(static_cast<std::size_t>(last - first + 1), 0.0f);
  for (int i = 0; i < line.samples; ++i) {
    const auto k = static_cast<std::size_t>(i);
    for (const float p : {line.offsets[k], -line.offsets[k]}) {
      const int j = lower(p, t) - first;
      // Shares the weight between two neighbouring pixels as a bilinear read would. Both signs of
      // an offset are added, so the taps sum to twice the sum of the line's weights.
      taps[static_cast<std::size_t>(j)] += line.weights[k] * (1.0f - t);
      taps[static_cast<std::size_t>(j + 1)] += line.weights[k] * t;
    }
  }
  return taps;
}

}  // namespace

LineWeights make_line_weights(int mode, float s) {
  checked_mode(mode);
  // Written as a negated comparison so that NaN becomes 0 as well as negative values.
  if (!(s > 0.0f)) s = 0.0f;
  std::vector<float> k;
  if (s == 0.0f) {
    // No blur: this reduces to a single sample of weight 0.5 at offset 0, which counts once per
    // side and restores 1.
    k = {0.0f, 1.0f, 0.0f};
  } else if (mode == 0) {
    k = gaussian_taps(s);
  } else {
    const int q = 4 * static_cast<int>(std::ceil(s)) - 1;
    // q exceeds 8 once s is above 2, where ceil(s) = 3 gives 11. Smaller values use a Gaussian of
    // three times the width instead.
    if (q > 8)
      make_quadratic_weights(static_cast<float>(q), k);
    else
      k = gaussian_taps(3.0f * s);
  }

  // Centre weight halved: every offset is read on both sides.
  const std::size_t c = k.size() / 2;
  std::vector<float> half;
  half.reserve(c + 1);
  half.push_back(k[c] * 0.5f);
  // Walks from the centre down to the first tap, so the weights are taken to be symmetric and the
  // upper half goes unread.
  for (std::size_t i = c; i-- > 0;) half.push_back(k[i]);

  LineWeights line;
  // Weights are consumed in pairs: 11 taps leave 6 in this half and so 3 samples.
  line.samples = static_cast<int>(half.size() / 2);
  for (int i = 0; i < line.samples; ++i) {
    const float a = half[static_cast<std::size_t>(2 * i)], b = half[static_cast<std::size_t>(2 * i + 1)];
    const float w = a + b;
    line.weights.push_back(w);
    // One bilinear read between two pixels replaces two reads. Weights 0.3 at offset 2 and 0.1 at
    // 3 merge into 0.4 at 2 + 0.1 / 0.4 = 2.25. The test avoids dividing by zero when both are 0.
    line.offsets.push_back(static_cast<float>(2 * i) + (w != 0.0f ? b / w : 0.0f));
  }
  return line;
}

FastBlur::FastBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                   const std::shared_ptr<TextureHolder>& destination, float radius, int mode,
                   bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, "kernel_fast_blur_rows", source, destination, wait_until_completed, library_path),
      mode_(checked_mode(mode)) {
  // Needs mode_, which the initialiser list has already set, to choose the weights.
  set_radius(radius);
}

FastBlur::FastBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                   const std::shared_ptr<TextureHolder>& destination, float radius, bool wait_until_completed,
                   const std::string& library_path)
    : FastBlur(command_queue, source, destination, radius, 0, wait_until_completed, library_path) {}

FastBlur::~FastBlur() = default;

// Replaces the weight buffers as well as the radius, so it costs uploads and is worth avoiding
// when the radius has not changed.
void FastBlur::set_radius(float radius) {
  if (!(radius > 0.0f)) radius = 0.0f;
  radius_.fill(radius);
  float s = radius / std::sqrt(2.0f);
  float scale = 1.0f;
  // Each halving of s doubles the reduction: a value of 2.5 times limit_ is halved twice, to 0.625
  // times limit_, with a scale of 4.
  while (s > static_cast<float>(limit_)) {
    s *= 0.5f;
    scale *= 2.0f;
  }
  const LineWeights line = make_line_weights(mode_, s);
  const std::uint64_t bytes = static_cast<std::uint64_t>(line.samples) * sizeof(float);
  options_.weights = MemoryHolder::Make(get_command_queue(), line.weights.data(), bytes, 1);
  options_.offsets = MemoryHolder::Make(get_command_queue(), line.offsets.data(), bytes, 1);
  options_.samples = line.samples;
  options_.scale = scale;
  // Also sets first_tap and reach through its reference parameters, so those fields belong to the
  // same weights as the taps.
  const std::vector<float> taps = line_taps(line, options_.first_tap, options_.reach);
  options_.taps = MemoryHolder::Make(get_command_queue(), taps.data(), taps.size() * sizeof(float), 1);
  options_.tap_count = static_cast<int>(taps.size());
}

void FastBlur::process() { fast_process(get_source(), get_destination(), options_); }

void FastBlur::fast_process(const std::shared_ptr<TextureHolder>& source,
                            const std::shared_ptr<TextureHolder>& destination, const Options& options) {
  if (!source || !destination) return;
  const auto queue = get_command_queue();
  const bool wait = get_wait_completed();
  const auto& library = get_library_path();
  // A zero radius skips the buffers and copies the image with a plain pass.
  if (radius_[0] == 0.0f && radius_[1] == 0.0f && radius_[2] == 0.0f && radius_[3] == 0.0f) {
    PassKernel(queue, source, destination, wait, library).process();
    return;
  }

  // A frame smaller than the reduction still blurs at one work pixel per axis at least.
  const auto w = std::max<std::int32_t>(
      static_cast<std::int32_t>(static_cast<float>(destination->get_width()) / options.scale), 1);
  const auto h = std::max<std::int32_t>(
      static_cast<std::int32_t>(static_cast<float>(destination->get_height()) / options.scale), 1);
  const bool reduced = options.scale > 1.0f;
  // How the pass input reads the source: as it is, or as the reduced copy (a pass to a smaller
  // size, or the bilinear resample beyond a halving).
  const std::int32_t input_mode = !reduced ? 0 : options.scale > 2.0f ? 2 : 1;
  const std::uint64_t texels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  auto& pool = TexturePool::shared();
  // Two buffers are needed because the row pass reads one while it writes the other.
  const auto mixed = pool.buffer(queue, texels * 4 * sizeof(float));
  const auto line = pool.buffer(queue, texels * 4 * sizeof(float));
  // Four texels of a row per item.
  const CommandEncoder::Size size{(static_cast<std::uint64_t>(w) + 3) / 4, static_cast<std::uint64_t>(h), 1};

  // Local memory of the input and the horizontal pass: a row or a column more than the group.
  const auto local_bytes = [&](const Function& f, bool extra_row) {
    // Must see the same grid as the launch, since it sizes memory per work group. A 16 x 16 group
    // spans 64 texels per row: an extra row gives 64 * 17 * 16 = 17408 bytes, an extra column 65 *
    // 16 * 16 = 16640.
    const ComputeSize grid = f.compute_size(size);
    const std::uint64_t row = grid.local_width * 4;
    return (row + (extra_row ? 0 : 1)) * (grid.local_height + (extra_row ? 1 : 0)) * 4 * sizeof(float);
  };
  Function input(queue, "kernel_fast_blur_input", wait, library);
  input.execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set(mixed, 1);
    encoder.set(w, 2);
    encoder.set(h, 3);
    encoder.set(input_mode, 4);
    encoder.set_local(local_bytes(input, true), 5);
    return size;
  });
  const auto pass = [&](const std::string& kernel, const auto& from, const auto& to) {
    Function f(queue, kernel, wait, library);
    f.execute([&](CommandEncoder& encoder) {
      encoder.set(from, 0);
      // The target may be an image or a buffer, and the two are bound by different calls. The
      // choice is made at compile time from the argument's type.
      if constexpr (std::is_same_v<std::decay_t<decltype(to)>, std::shared_ptr<TextureHolder>>)
        encoder.set_output(to, 1);
      else
        encoder.set(to, 1);
      encoder.set(w, 2);
      encoder.set(h, 3);
      encoder.set(options.weights, 4);
      encoder.set(options.offsets, 5);
      encoder.set(static_cast<std::int32_t>(options.samples), 6);
      encoder.set(options.taps, 7);
      encoder.set(static_cast<std::int32_t>(options.first_tap), 8);
      encoder.set(static_cast<std::int32_t>(options.tap_count), 9);
      encoder.set(options.reach, 10);
      // Argument 11 depends on the kernel: local memory for the row pass, a flag for the buffered
      // column pass, and unset for the column pass that writes an image.
      if (kernel == "kernel_fast_blur_rows") {
        encoder.set_local(local_bytes(f, false), 11);
        encoder.set(std::int32_t{0}, 12);  // the input pass mixed the rows
      }
      if (kernel == "kernel_fast_blur_columns_buffer") encoder.set(std::int32_t{1}, 11);  // into half floats
      return size;
    });
  };
  pass("kernel_fast_blur_rows", mixed, line);
  // At full size the column pass writes the destination directly and the enlarging step is not
  // needed.
  if (!reduced) {
    pass("kernel_fast_blur_columns", line, destination);
    return;
  }
  const auto out = pool.buffer(queue, texels * 4 * sizeof(float));
  pass("kernel_fast_blur_columns_buffer", line, out);
  // Runs one item per destination pixel while reading the w x h buffer, which brings the reduced
  // result back to full size.
  Function(queue, "kernel_fast_blur_output", wait, library).execute([&](CommandEncoder& encoder) {
    encoder.set(out, 0);
    encoder.set(w, 1);
    encoder.set(h, 2);
    encoder.set_output(destination, 3);
    return CommandEncoder::Size{destination->get_width(), destination->get_height(), 1};
  });
}

}  // namespace lumidrex
