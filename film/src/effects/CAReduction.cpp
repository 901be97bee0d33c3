/*
 * Reduces colour fringes: a fringe path and an averaged chroma are worked out on a shrunken copy
 * of the frame and then used in a full-size chroma mix. process() takes one of two routes:
 * make_maps() runs merged passes over buffers and a last pass applies them, while process_stages()
 * runs one kernel per step over pooled textures. prepare(), pointwise_arguments() and release()
 * open the buffer route to a caller that runs the last pass itself, and must come in that order.
 * The maps_ and map_positions_ members carry the result between those calls.
 */
#include "lumidrex/film/effects/CAReduction.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "FoldedPasses.h"
#include "lumidrex/gpu/BufferBlurs.h"
#include "lumidrex/gpu/ChannelsHolder.h"
#include "lumidrex/gpu/EdgesDetector.h"
#include "lumidrex/gpu/GaussianBlur.h"
#include "lumidrex/gpu/MorphKernel.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/gpu/kernels/lanes.h"

namespace lumidrex {
namespace {

constexpr int kBilinear = 0;
constexpr float kBlurAccuracy = 0.001f;
// Both routes detect edges with these options, so a change here moves the texture route and the
// buffer route together.
const EdgesDetector::Options kEdges{1.0f, 2.0f, 3.0f, 4.0f};

// The log-linear transform the working copy is blurred in.
ChannelsTransform log_linear_blur() {
  ChannelsTransform transform;
  transform.type = QVRT_log_linear;
  // The fourth channel stays out of the transform: slope, offset and enabled flag are zero, in
  // line with the zero fourth radius given to both blurs.
  transform.slope = {12.75f, 12.75f, 12.75f, 0.0f};
  transform.offset = {1.0f, 1.0f, 1.0f, 0.0f};
  transform.enabled = {1, 1, 1, 0};
  transform.direction = QVRT_Forward;
  transform.split = true;
  transform.merge = true;
  return transform;
}

}  // namespace

// The bilinear base class does the downscale of process_stages(). The two kernels built here get
// no textures yet; their handlers read state_ and the work textures through this at encoding time,
// so w1_, w2_ and w3_ must be set before either kernel runs.
CAReductionKernel::CAReductionKernel(const void* command_queue, const State& state,
                                     const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                     const std::string& library_path)
    : ResampleKernel(command_queue, source, destination, kBilinear, wait_until_completed, library_path),
      state_(state),
      destination_(destination) {
  overlay_ = std::make_unique<Kernel>(command_queue, "kernel_ca_reduction_overlay", nullptr, nullptr,
                                      wait_until_completed, library_path);
  overlay_->encode_handler = [this](CommandEncoder& encoder) {
    const auto& ca = state_.input.ca_reduction;
    encoder.set(w3_, 2);
    encoder.set(w2_, 3);
    encoder.set(remap_parameter(ca.amount), 4);
    // make_maps() passes the same quarter of the remapped details to kernel_ca_path; the two must
    // stay equal for the routes to agree.
    encoder.set(remap_parameter(ca.details) * 0.25f, 5);
    return CommandEncoder::Size{};
  };
  // Each pixel reads its own texel of the edge map before replacing it.
  overlay_->set_reads_own_texel_only(true);

  reduction_ = std::make_unique<Kernel>(command_queue, "kernel_ca_reduction", nullptr, nullptr,
                                        wait_until_completed, library_path);
  reduction_->encode_handler = [this](CommandEncoder& encoder) {
    encoder.set(w3_, 2);
    encoder.set(w1_, 3);
    return CommandEncoder::Size{};
  };
  // The promise concerns the frame. w1_ and w3_ have the working size and are only read by this
  // pass, so sampling them elsewhere does not break it.
  reduction_->set_reads_own_texel_only(true);
}

CAReductionKernel::~CAReductionKernel() = default;

// The state is read when a run starts, so a change shows at the next process() or prepare(), not
// in maps that are already built.
void CAReductionKernel::set_state(const State& state) { state_ = state; }

const std::shared_ptr<TextureHolder>& CAReductionKernel::get_destination() const { return destination_; }
void CAReductionKernel::set_destination(const std::shared_ptr<TextureHolder>& destination) {
  destination_ = destination;
}

// Height alone sets the scale, which is capped at 1 so that a small frame is not enlarged, and
// both sides are truncated. With basic_size 512, a 4096x2048 frame gets scale 0.25 and becomes
// 1024x512. A zero height takes scale 1 to avoid the division.
std::pair<std::uint64_t, std::uint64_t> CAReductionKernel::working_size(std::uint64_t width, std::uint64_t height,
                                                                        float basic_size) {
  const double scale = height == 0 ? 1.0 : std::min(static_cast<double>(basic_size) / static_cast<double>(height), 1.0);
  const auto w = static_cast<std::uint64_t>(static_cast<double>(width) * scale);
  const auto h = static_cast<std::uint64_t>(static_cast<double>(height) * scale);
  // A frame narrower than one working pixel still gets one.
  return {std::max<std::uint64_t>(w, 1), std::max<std::uint64_t>(h, 1)};
}

const std::string& CAReductionKernel::step_name() const {
  static const std::string name = "kernel_ca_reduction";
  return name;
}

// On false nothing has been built, and the caller has to use process() instead. On true the maps
// are held until release().
bool CAReductionKernel::prepare(const std::shared_ptr<TextureHolder>& source,
                                const std::shared_ptr<TextureHolder>& destination) {
  if (!source || !destination || !folds_pixel_format(source->get_desc().pixel_format)) return false;
  make_maps(source, *destination);
  return true;
}

bool CAReductionKernel::pointwise_arguments(CommandEncoder& encoder) {
  // An empty maps_ means that make_maps() has not run since the last release(), so this is an
  // error in call order and not a reason to return false.
  if (!maps_) throw std::logic_error("CA reduction: a step without its maps");
  encoder.set(maps_, 2);
  encoder.set(map_positions_, 3);
  encoder.set(map_w_, 4);
  encoder.set(map_h_, 5);
  return true;
}

void CAReductionKernel::release() {
  maps_.reset();
  map_positions_.reset();
}

void CAReductionKernel::process() {
  const auto& source = get_source();
  if (!source) throw std::runtime_error("Unable to run kernel kernel_ca_reduction: no source texture is set");
  if (!destination_)
    throw std::runtime_error("Unable to run kernel kernel_ca_reduction: no destination texture is set");
  // The buffer route needs a foldable source format; a request for stage passes forces the texture
  // route even when the format would fold.
  if (get_stage_passes() || !folds_pixel_format(source->get_desc().pixel_format)) {
    process_stages();
    return;
  }
  make_maps(source, *destination_);
  // The full-size chroma mix.
  Function final_pass(get_command_queue(), "kernel_ca_reduction_runs", get_wait_completed(), get_library_path());
  final_pass.set_reads_own_texel_only(true);
  final_pass.execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set_output(destination_, 1);
    pointwise_arguments(encoder);
    // One work item handles a run of QVRT_LANES pixels, and the division rounds up so that a
    // partial last run is covered. With runs of 8, a width of 1001 gives (1001 + 7) / 8 = 126
    // items.
    return CommandEncoder::Size{(destination_->get_width() + QVRT_LANES - 1) / QVRT_LANES,
                                destination_->get_height(), 1};
  });
  release();
}

void CAReductionKernel::make_maps(const std::shared_ptr<TextureHolder>& source, const TextureHolder& destination) {
  const auto& ca = state_.input.ca_reduction;
  const void* queue = get_command_queue();
  const bool wait = get_wait_completed();
  const auto& library = get_library_path();
  const auto [width, height] = working_size(source->get_width(), source->get_height(), ca.basic_size);
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  const std::int32_t round = half_flag(source->get_desc().pixel_format);
  const float details = remap_parameter(ca.details);
  // Reach of the dilation and the average, at least 1 for details of zero or more: details 3 gives
  // ceil(1.5) + 1 = 3. process_stages() computes n by the same formula.
  const auto size = static_cast<std::int32_t>(std::ceil(details * 0.5f)) + 1;
  const auto buffer = [&] { return texel_buffer(queue, width, height); };
  const CommandEncoder::Size quads = texel_quads(width, height);
  const CommandEncoder::Size runs{(width + QVRT_LANES - 1) / QVRT_LANES, height, 1};

  // The working copy, its L*a*b* and the blur's input.
  const auto working = buffer(), lab = buffer(), blur_input = buffer();
  const LaneGaussian blur(*this, math::float4{details, details, details, 0.0f}, log_linear_blur(), QVRT_ADDRESS_CLAMP,
                          kBlurAccuracy);
  const auto working_positions = sample_positions(queue, source->get_width(), source->get_height(), width, height);
  // One pass fills three buffers, so the source is sampled once for the working copy, the L*a*b*
  // values and the blur's input.
  Function(queue, "kernel_ca_input", wait, library).execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set(working_positions, 1);
    encoder.set(working, 2);
    encoder.set(lab, 3);
    encoder.set(blur_input, 4);
    encoder.set(w, 5);
    encoder.set(h, 6);
    encoder.set(std::int32_t{blur.folded()}, 7);
    // bind_curves() starts at slot 8 and returns the slot that round goes to, so that index must
    // not be written as a constant.
    encoder.set(round, blur.bind_curves(encoder, 8));
    return runs;
  });

  // The blurred copy and the edge map, read by the fringe path.
  const auto blurred = blur.passes(blur_input, w, h);
  const auto edges = buffer();
  write_edge_map(*this, kEdges, working, edges, w, h);
  const auto path = buffer();
  Function(queue, "kernel_ca_path", wait, library).execute([&](CommandEncoder& encoder) {
    // The blurred result takes its slots first, and the other arguments are numbered from the
    // index it returns.
    const auto at = blurred.bind(encoder, 0, blur);
    encoder.set(working, at);
    encoder.set(edges, at + 1);
    encoder.set(path, at + 2);
    encoder.set(w, at + 3);
    encoder.set(h, at + 4);
    encoder.set(remap_parameter(ca.amount), at + 5);
    encoder.set(details * 0.25f, at + 6);
    encoder.set(round, at + 7);
    return quads;
  });

  // The path dilated and the chroma averaged, rows then columns, into the maps.
  const auto path_rows = blur_input, average_rows = edges;  // free again
  // The blur input and the edge map were last needed by the passes above, so their buffers are
  // overwritten here. path and lab are still inputs. This reuse depends on the passes keeping
  // their present order.
  Function(queue, "kernel_ca_rows", wait, library).execute([&](CommandEncoder& encoder) {
    encoder.set(path, 0);
    encoder.set(lab, 1);
    encoder.set(path_rows, 2);
    encoder.set(average_rows, 3);
    encoder.set(w, 4);
    encoder.set(h, 5);
    encoder.set(size, 6);
    return runs;
  });
  maps_ = working;  // free again
  Function(queue, "kernel_ca_columns", wait, library).execute([&](CommandEncoder& encoder) {
    encoder.set(path_rows, 0);
    encoder.set(average_rows, 1);
    encoder.set(maps_, 2);
    encoder.set(w, 3);
    encoder.set(h, 4);
    encoder.set(size, 5);
    encoder.set(round, 6);
    return runs;
  });

  // These positions lead from the destination's size back to the working size, so the maps fit
  // only a destination as large as the one given here.
  map_positions_ = sample_positions(queue, width, height, destination.get_width(), destination.get_height());
  map_w_ = w;
  map_h_ = h;
}

// Relies on process() having checked the source and the destination. w1_ holds the working copy,
// w2_ the blurred copy, and w3_ in turn the edges, the path and the dilated path.
void CAReductionKernel::process_stages() {
  const auto& source = get_source();
  const auto& ca = state_.input.ca_reduction;
  const void* queue = get_command_queue();
  const bool wait = get_wait_completed();

  // 1. Work textures of the working size, otherwise described as the source.
  TextureDesc desc = source->get_desc();
  std::tie(desc.width, desc.height) = working_size(desc.width, desc.height, ca.basic_size);
  auto& pool = TexturePool::shared();
  w1_ = pool.texture(queue, desc);
  w2_ = pool.texture(queue, desc);
  w3_ = pool.texture(queue, desc);

  // 2. Downscale: the inherited bilinear launch into W1.
  execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set_output(w1_, 1);
    return CommandEncoder::Size{w1_->get_width(), w1_->get_height(), 1};
  });
  notify(observer_, "working", w1_);

  // 3. Blur in log-linear space; 4. edges of the working copy.
  const float details = remap_parameter(ca.details);
  GaussianBlur(queue, w1_, w2_, math::float4{details, details, details, 0.0f}, log_linear_blur(), QVRT_ADDRESS_CLAMP,
               kBlurAccuracy, wait)
      .process();
  notify(observer_, "blurred", w2_);
  EdgesDetector(queue, kEdges, w1_, w3_, wait).process();
  notify(observer_, "edges", w3_);

  // 5. Fringe path over the edge map; 6. dilated; 7. the working copy's chroma averaged.
  overlay_->process(w1_, w3_);
  notify(observer_, "path", w3_);
  DilateKernel(queue, w3_, w3_, 1, 1, wait).process();
  notify(observer_, "dilated", w3_);
  const auto n = static_cast<std::uint64_t>(std::ceil(details * 0.5f)) + 1;
  // The average overwrites the working copy in place, so it has to follow the edge detector and
  // the overlay, which both read w1_ unaveraged.
  SaturationAverage(queue, w1_, w1_, n, 1, wait).process();
  notify(observer_, "averaged", w1_);

  // 8. Full-size chroma mix; 9. the work textures go back to the pool.
  reduction_->process(source, destination_);
  w1_.reset();
  w2_.reset();
  w3_.reset();
}

}  // namespace lumidrex
