/*
 * Blurs an image with two passes of one line kernel, across into a pooled texture and then down.
 * set_radius converts the radius into weight and offset buffers plus a reduction scale, and
 * process uses whatever it stored last. For a large radius the image is first shrunk, blurred with
 * a short kernel and enlarged again, which bounds the number of taps. A radius of zero skips all
 * this and runs the pass kernel alone.
 */
#include "lumidrex/gpu/FastBlur.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "lumidrex/gpu/BlurWeights.h"
#include "lumidrex/gpu/ResampleKernel.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

namespace {
// Returns its argument so that the constructor can check the mode within its initialiser list.
int checked_mode(int mode) {
  if (mode != 0 && mode != 1) throw std::invalid_argument("FastBlur: mode " + std::to_string(mode) + " is not supported");
  return mode;
}

// The tap count is odd, so there is a centre: s = 2.5 gives 4 x 3 - 1 = 11 taps with sigma 1.67. s
// must be above zero, since at zero the count would be -1 before the cast to an unsigned size.
std::vector<float> gaussian_taps(float s) {
  std::vector<float> k;
  make_gaussian_weights(k, static_cast<std::size_t>(4 * static_cast<int>(std::ceil(s)) - 1), 2.0f * s / 3.0f);
  return k;
}
}  // namespace

LineWeights make_line_weights(int mode, float s) {
  checked_mode(mode);
  // Written as a negated test so that NaN, like a negative value, becomes zero.
  if (!(s > 0.0f)) s = 0.0f;
  std::vector<float> k;
  if (s == 0.0f) {
    // The identity kernel: after the halving below it gives one sample of weight 0.5 at offset 0,
    // read twice, which adds up to the pixel itself.
    k = {0.0f, 1.0f, 0.0f};
  } else if (mode == 0) {
    k = gaussian_taps(s);
  } else {
    // q takes the values 3, 7, 11 and so on, so s up to 2 uses Gaussian taps of three times the
    // width and anything larger uses the quadratic weights.
    const int q = 4 * static_cast<int>(std::ceil(s)) - 1;
    if (q > 8)
      make_quadratic_weights(static_cast<float>(q), k);
    else
      k = gaussian_taps(3.0f * s);
  }

  // Centre weight halved: every offset is read on both sides.
  const std::size_t c = k.size() / 2;
  // Taps from the centre outwards. Eleven taps put the centre at index 5 and leave six values,
  // which form three pairs with none left over.
  std::vector<float> half;
  half.reserve(c + 1);
  half.push_back(k[c] * 0.5f);
  for (std::size_t i = c; i-- > 0;) half.push_back(k[i]);

  LineWeights line;
  line.samples = static_cast<int>(half.size() / 2);
  for (int i = 0; i < line.samples; ++i) {
    const float a = half[static_cast<std::size_t>(2 * i)], b = half[static_cast<std::size_t>(2 * i + 1)];
    const float w = a + b;
    line.weights.push_back(w);
    // One bilinear read between two neighbours returns both, already blended. Taps 0.3 and 0.1 at
    // distances 2 and 3 become weight 0.4 at offset 2.25: the read yields 0.75 and 0.25 of the
    // two, and the weight restores 0.3 and 0.1. A pair that sums to zero keeps the even offset,
    // avoiding a division by zero.
    line.offsets.push_back(static_cast<float>(2 * i) + (w != 0.0f ? b / w : 0.0f));
  }
  return line;
}

FastBlur::FastBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                   const std::shared_ptr<TextureHolder>& destination, float radius, int mode,
                   bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, "kernel_convolve2_line", source, destination, wait_until_completed, library_path),
      mode_(checked_mode(mode)) {
  // Comes after mode_ is initialised, because the weights depend on it.
  set_radius(radius);
}

FastBlur::FastBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                   const std::shared_ptr<TextureHolder>& destination, float radius, bool wait_until_completed,
                   const std::string& library_path)
    : FastBlur(command_queue, source, destination, radius, 0, wait_until_completed, library_path) {}

FastBlur::~FastBlur() = default;

void FastBlur::set_radius(float radius) {
  if (!(radius > 0.0f)) radius = 0.0f;
  radius_.fill(radius);
  float s = radius / std::sqrt(2.0f);
  float scale = 1.0f;
  // Each halving of s is matched by a doubling of scale, so their product stays the requested
  // width. Were limit_ 30, s = 100 would end as 25 at scale 4.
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
}

void FastBlur::process() { fast_process(get_source(), get_destination(), options_); }

void FastBlur::fast_process(const std::shared_ptr<TextureHolder>& source,
                            const std::shared_ptr<TextureHolder>& destination, const Options& options) {
  if (!source || !destination) return;
  const auto queue = get_command_queue();
  const bool wait = get_wait_completed();
  const auto& library = get_library_path();
  if (radius_[0] == 0.0f && radius_[1] == 0.0f && radius_[2] == 0.0f && radius_[3] == 0.0f) {
    PassKernel(queue, source, destination, wait, library).process();
    return;
  }

  TextureDesc work = destination->get_desc();
  // The fraction is cut off: a width of 1082 at scale 4 gives 270.
  work.width = static_cast<std::uint64_t>(static_cast<float>(work.width) / options.scale);
  work.height = static_cast<std::uint64_t>(static_cast<float>(work.height) / options.scale);
  work.pixel_format = default_work_pixel_format;
  work.mem_flags = TextureDesc::kDeviceOnly;
  const auto line = TexturePool::shared().texture(queue, work);

  std::shared_ptr<TextureHolder> input = source;
  std::shared_ptr<TextureHolder> output = destination;
  if (options.scale > 1.0f) {
    output = TexturePool::shared().texture(queue, work);
    // set_radius yields scales of 1, 2, 4 and so on, so a reduction by 2 uses the pass kernel and
    // stronger ones the resampler.
    if (options.scale > 2.0f)
      ResampleKernel(queue, source, output, 0, wait, library).process();
    else
      PassKernel(queue, source, output, wait, library).process();
    // From here the reduced image is both input and final output. That works because the first
    // pass has read it into line before the second overwrites it.
    input = output;
  }

  // The argument indices follow the parameter order of kernel_convolve2_line, and the work size is
  // that of the image written.
  const auto pass = [&](const std::shared_ptr<TextureHolder>& from, const std::shared_ptr<TextureHolder>& to,
                        const math::float2& direction) {
    execute([&](CommandEncoder& encoder) {
      encoder.set(from, 0);
      encoder.set(to, 1);
      encoder.set(options.weights, 2);
      encoder.set(options.offsets, 3);
      encoder.set(static_cast<std::int32_t>(options.samples), 4);
      encoder.set(direction, 5);
      return CommandEncoder::Size{to->get_width(), to->get_height(), to->get_depth()};
    });
  };
  pass(input, line, math::float2{1.0f, 0.0f});
  pass(line, output, math::float2{0.0f, 1.0f});

  if (options.scale > 1.0f) {
    if (options.scale >= 2.0f)
      ResampleKernel(queue, output, destination, 0, wait, library).process();
    else
      PassKernel(queue, output, destination, wait, library).process();
  }
}

}  // namespace lumidrex
