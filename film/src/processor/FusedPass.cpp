/*
 * Runs several pointwise kernels as the steps of one GPU kernel, so a chain of colour operations
 * takes a single trip over the image. set_kernels() checks the list, and process() lets a leading
 * kernel prepare its maps before it dispatches. During the dispatch, setup() has each kernel write
 * its arguments into a RecordingEncoder and repacks them as a QVRT_FusedStep, with lookup tables,
 * mask, blend source and maps bound beside the step list. The argument indices read there must
 * match those each kernel's own setup writes.
 */
#include "lumidrex/film/processor/FusedPass.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>

#include "TableBuffers.h"
#include "lumidrex/film/PointwiseKernel.h"
#include "lumidrex/gpu/CommandEncoder.h"
#include "shared/FusedPass.h"

namespace lumidrex {
namespace {

constexpr const char* kKernelName = "kernel_lumidrex_fused_pass";
// Work items of a group: PoCL keeps the private data (runs of pixels, their table texels) of
// every item of a group at once across the step loop, so large groups overflow its stack.
constexpr std::uint64_t kWorkGroupLimit = 64;

// The step of each kernel the pass runs, by kernel name.
const std::map<std::string_view, QVRT_FusedOp>& ops() {
  static const std::map<std::string_view, QVRT_FusedOp> table = {
      {"kernel_stream_transform_ext", QVRT_FusedStreamTransform},
      {"kernel_lumidrex_source_boost", QVRT_FusedSourceBoost},
      {"kernel_white_balance", QVRT_FusedWhiteBalance},
      {"kernel_lumidrex_film_compression", QVRT_FusedFilmCompression},
      {"kernel_lumidrex_camera_profile", QVRT_FusedCameraProfile},
      {"kernel_lumidrex_film_profile", QVRT_FusedFilmProfile},
      {"kernel_lumidrex_clut_normalize", QVRT_FusedFilmNormalize},
      {"kernel_film_print", QVRT_FusedFilmPrint},
      {"kernel_color_head", QVRT_FusedColorHead},
      {"kernel_film_saturation", QVRT_FusedFilmSaturation},
      {"kernel_film_expand", QVRT_FusedFilmExpand},
      {"kernel_lumidrex_output_blend", QVRT_FusedOutputBlend},
      {"kernel_ca_reduction", QVRT_FusedCAReduction}};
  return table;
}

// Keeps what a kernel's setup sets, by argument index: bytes and textures.
class RecordingEncoder final : public CommandEncoder {
 public:
  using CommandEncoder::set;
  std::uint64_t get_max_work_group_size() const override { return 1; }
  // The types refused here throw, so a kernel that starts to send one fails at once and does not
  // silently lose an argument in its fused form.
  void set(const StreamColorSpace&, std::uint32_t) override { unsupported(); }
  void set(const math::bool4&, std::uint32_t) override { unsupported(); }
  void set(const math::bool3&, std::uint32_t) override { unsupported(); }
  void set(const math::bool2&, std::uint32_t) override { unsupported(); }
  void set(const math::int4&, std::uint32_t) override { unsupported(); }
  void set(const math::int3&, std::uint32_t) override { unsupported(); }
  void set(const math::int2&, std::uint32_t) override { unsupported(); }
  void set(const math::uint4&, std::uint32_t) override { unsupported(); }
  void set(const math::uint3&, std::uint32_t) override { unsupported(); }
  void set(const math::uint2&, std::uint32_t) override { unsupported(); }
  // The stream transforms' matrices, which take no part in their colour steps.
  void set(const math::float4x4&, std::uint32_t) override {}
  void set(const math::float3x3&, std::uint32_t) override { unsupported(); }
  void set(const math::float2x2&, std::uint32_t) override { unsupported(); }
  void set(const math::float4&, std::uint32_t) override { unsupported(); }
  void set(const math::float3&, std::uint32_t) override { unsupported(); }
  void set(const math::float2&, std::uint32_t) override { unsupported(); }
  void set(bool value, std::uint32_t index) override {
    // Stored as four bytes, so that u() can read a flag back.
    const std::uint32_t v = value ? 1u : 0u;
    set(&v, sizeof v, index);
  }
  void set(const void* data, std::uint64_t size, std::uint32_t index) override {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Copies the bytes, because the caller's value may be a temporary that is gone by the time the
    // step is filled. Setting an index again replaces its bytes.
    bytes_[index].assign(p, p + size);
  }
  void set(const std::shared_ptr<MemoryHolder>& buffer, std::uint32_t index) override { buffers_[index] = buffer; }
  void set(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index) override { textures_[index] = texture; }
  void set_output(const std::shared_ptr<TextureHolder>& texture, std::uint32_t index) override {
    textures_[index] = texture;
  }

  // Throws when the index was not set or when its size differs from T. Equal sizes are not told
  // apart, so a float read with u() would come back as its raw bits.
  template <class T>
  T value(std::uint32_t index) const {
    const auto found = bytes_.find(index);
    if (found == bytes_.end() || found->second.size() != sizeof(T))
      throw std::runtime_error("fused pass: no argument " + std::to_string(index));
    T v;
    // The byte vector gives no alignment promise for T, so the value is copied out rather than
    // read through a cast pointer.
    std::memcpy(&v, found->second.data(), sizeof v);
    return v;
  }
  float f(std::uint32_t index) const { return value<float>(index); }
  std::uint32_t u(std::uint32_t index) const { return value<std::uint32_t>(index); }
  // Here and in texture() a null entry counts as missing, so the callers need no check of their
  // own.
  const std::shared_ptr<MemoryHolder>& buffer(std::uint32_t index) const {
    const auto found = buffers_.find(index);
    if (found == buffers_.end() || !found->second)
      throw std::runtime_error("fused pass: no buffer " + std::to_string(index));
    return found->second;
  }
  const std::shared_ptr<TextureHolder>& texture(std::uint32_t index) const {
    const auto found = textures_.find(index);
    if (found == textures_.end() || !found->second)
      throw std::runtime_error("fused pass: no texture " + std::to_string(index));
    return found->second;
  }

 private:
  [[noreturn]] static void unsupported() { throw std::logic_error("fused pass: an argument type no step takes"); }
  std::map<std::uint32_t, std::vector<std::uint8_t>> bytes_;
  std::map<std::uint32_t, std::shared_ptr<TextureHolder>> textures_;
  std::map<std::uint32_t, std::shared_ptr<MemoryHolder>> buffers_;
};

// The cast to a reference throws std::bad_cast for a kernel of another kind. Constness is cast
// away since the calls made through the result, such as prepare(), may change the kernel.
PointwiseKernel& pointwise(const Kernel& kernel) {
  return dynamic_cast<PointwiseKernel&>(const_cast<Kernel&>(kernel));
}

}  // namespace

FusedPass::FusedPass(const void* command_queue, bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, kKernelName, nullptr, nullptr, wait_until_completed, library_path) {
  set_reads_own_texel_only(true);
  set_writes_every_texel(true);
  // Caps the private memory a work group needs at once, for the reason given at the constant.
  set_work_group_limit(kWorkGroupLimit);
}

FusedPass::~FusedPass() = default;

// A leading kernel first prepares its maps from source and destination. If it declines, it runs on
// its own into the destination, and the remaining steps then read and write that texture in place.
void FusedPass::process() {
  const std::shared_ptr<TextureHolder> source = get_source(), destination = get_destination();
  if (!source || !destination) throw std::runtime_error("Unable to run kernel " + get_kernel_name() + ": no texture");
  PointwiseKernel* lead = !kernels_.empty() && leads(*kernels_.front()) ? &pointwise(*kernels_.front()) : nullptr;
  // Reset on every run, as setup() reads it and an earlier run may have left it set.
  skip_first_ = false;
  std::shared_ptr<TextureHolder> from = source;
  if (lead && !lead->prepare(source, destination)) {
    // The first kernel alone, then the others in place.
    kernels_.front()->process(source, destination);
    skip_first_ = true;
    from = destination;
    // The lone kernel has already written the destination, so no steps are left to dispatch.
    if (kernels_.size() == 1) return;
  }
  try {
    execute([&](CommandEncoder& encoder) {
      // The source may be the destination here; the steps work in place because the pass reads no
      // texel but its own.
      encoder.set(from, 0);
      encoder.set_output(destination, 1);
      setup(encoder);
      // A work item covers QVRT_LANES pixels of a row, and the width is rounded up so that a
      // partial run at the right edge is still covered: with 8 lanes, 1921 pixels would take (1921
      // + 7) / 8 = 241 items.
      return CommandEncoder::Size{(destination->get_width() + QVRT_LANES - 1) / QVRT_LANES,
                                  destination->get_height(), 1};
    });
  } catch (...) {
    // The prepared maps are given back on failure as well as after a normal run.
    if (lead) lead->release();
    throw;
  }
  if (lead) lead->release();
}

// Needs all three: the pointwise interface, the kernel's own consent through fuses(), and a step
// in the table. The answer can change with the kernel's state, so passes() asks again for each
// run.
bool FusedPass::can_fuse(const Kernel& kernel) {
  const auto* p = dynamic_cast<const PointwiseKernel*>(&kernel);
  return p && p->fuses() && ops().contains(p->step_name());
}

// True for a kernel that needs maps made from the frame before the pass starts, which is why it
// can stand only at the front.
bool FusedPass::leads(const Kernel& kernel) {
  const auto* p = dynamic_cast<const PointwiseKernel*>(&kernel);
  return p && p->leads_pass();
}

// The whole list is checked before it is stored, so a refused list leaves the previous one in
// place. An empty list is accepted and releases the kernels.
void FusedPass::set_kernels(std::vector<std::shared_ptr<Kernel>> kernels) {
  for (std::size_t i = 0; i < kernels.size(); ++i) {
    if (!kernels[i] || !can_fuse(*kernels[i])) throw std::invalid_argument("fused pass: a kernel it cannot run");
    if (i > 0 && leads(*kernels[i])) throw std::invalid_argument("fused pass: a kernel with maps past the first");
  }
  kernels_ = std::move(kernels);
}

// Builds the step list in kernel order and binds all arguments after the source and destination.
// Mask, blend source and the pair of ca buffers exist once per pass, so if two steps supply the
// same one, the later replaces the earlier.
void FusedPass::setup(CommandEncoder& encoder) {
  const void* queue = get_command_queue();
  const std::string& library = get_library_path();
  std::vector<QVRT_FusedStep> steps;
  // The tables stay in a member, which keeps them alive after setup() returns; those of the
  // previous run are dropped here.
  tables_.clear();
  std::shared_ptr<TextureHolder> mask, blend_source;
  std::shared_ptr<MemoryHolder> ca_maps, ca_positions;
  for (std::size_t i = skip_first_ ? 1 : 0; i < kernels_.size(); ++i) {
    auto& kernel = pointwise(*kernels_[i]);
    RecordingEncoder r;
    // A kernel that returns false contributes no step, so the step count can be lower than the
    // kernel count.
    if (!kernel.pointwise_arguments(r)) continue;
    // Zeroed first, so fields a step does not use are sent as zero.
    QVRT_FusedStep s{};
    s.op = ops().at(kernel.step_name());
    // Appends a table and notes its position in the step: the first one gets index 0 and is bound
    // as argument 6, the next 1 and 7. The check stops a pass from needing more slots than the GPU
    // kernel declares.
    const auto table = [&](const std::shared_ptr<TextureHolder>& a, const std::shared_ptr<TextureHolder>& b, float k) {
      if (tables_.size() == QVRT_FUSED_TABLES) throw std::logic_error("fused pass: more tables than arguments");
      s.table = static_cast<std::uint32_t>(tables_.size());
      s.table_size = static_cast<std::uint32_t>(a->get_width());
      tables_.push_back(impl::table_buffer(queue, library, a, b, k));
    };
    switch (s.op) {
      case QVRT_FusedStreamTransform: {
        s.gamma = r.value<QVRT_GammaParameters>(3);
        s.log = r.value<QVRT_LogParameters>(4);
        s.flags[0] = r.u(7);
        s.flags[1] = r.u(8);
        s.flags[2] = r.u(9);
        s.values[0] = r.f(10);
        // Asked for only when the flag is set, since texture() throws if the kernel supplied none.
        if (s.flags[1] != 0) table(r.texture(2), nullptr, 0.0f);
        break;
      }
      case QVRT_FusedSourceBoost:
        for (std::uint32_t i = 0; i < 5; ++i) s.values[i] = r.f(2 + i);
        s.flags[0] = r.u(7);
        break;
      case QVRT_FusedWhiteBalance:
        s.values[0] = r.f(2);
        s.values[1] = r.f(3);
        break;
      case QVRT_FusedFilmCompression:
        for (std::uint32_t i = 0; i < 4; ++i) s.values[i] = r.f(2 + i);
        break;
      case QVRT_FusedCameraProfile:
        table(r.texture(2), nullptr, 0.0f);
        break;
      case QVRT_FusedFilmProfile: {
        // The side the exposure leans to, mixed into the normal table once: the lookup is linear
        // in the table.
        const float k = 1.0f - r.f(7);
        table(r.texture(3), r.f(6) <= 0.0f ? r.texture(2) : r.texture(4), k);
        s.values[0] = r.f(5);
        s.values[1] = r.f(9);
        s.flags[0] = r.u(8);
        s.flags[1] = r.u(10);
        break;
      }
      case QVRT_FusedFilmNormalize:
        s.flags[0] = r.u(2);
        break;
      case QVRT_FusedFilmPrint:
        table(r.texture(2), nullptr, 0.0f);
        s.values[0] = r.f(3);
        break;
      case QVRT_FusedColorHead:
        mask = r.texture(2);
        // Arguments 3 to 11 fill the nine values, which puts the flag at 12.
        for (std::uint32_t i = 0; i < 9; ++i) s.values[i] = r.f(3 + i);
        s.flags[0] = r.u(12);
        break;
      case QVRT_FusedFilmSaturation:
        s.values[0] = r.f(2);
        s.values[1] = r.f(3);
        break;
      case QVRT_FusedFilmExpand:
        for (std::uint32_t i = 0; i < 3; ++i) s.values[i] = r.f(2 + i);
        s.flags[0] = r.u(5);
        break;
      case QVRT_FusedOutputBlend:
        blend_source = r.texture(2);
        s.values[0] = r.f(3);
        break;
      case QVRT_FusedCAReduction:
        // These two are buffers, not textures, and are bound after the table slots.
        ca_maps = r.buffer(2);
        ca_positions = r.buffer(3);
        s.flags[0] = r.u(4);
        s.flags[1] = r.u(5);
        break;
    }
    steps.push_back(s);
  }
  // An empty step list still needs a buffer to bind.
  const QVRT_FusedStep none{};
  steps_ = MemoryHolder::Make(queue, steps.empty() ? &none : steps.data(),
                              std::max<std::size_t>(steps.size(), 1) * sizeof(QVRT_FusedStep), TextureDesc::kReadOnly);
  encoder.set(steps_, 2);
  // The count is the real one, so with no steps the placeholder is bound but counted as 0.
  encoder.set(static_cast<std::uint32_t>(steps.size()), 3);
  if (!mask && !no_mask_) {
    TextureDesc desc;
    desc.width = desc.height = 1;
    no_mask_ = TextureHolder::Make(queue, desc);
  }
  encoder.set(mask ? mask : no_mask_, 4);
  // Without a blend step the pass's own source fills the slot.
  encoder.set(blend_source ? blend_source : get_source(), 5);
  if (!no_table_) {
    const float texel[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    no_table_ = MemoryHolder::Make(queue, texel, sizeof texel, TextureDesc::kReadOnly);
  }
  // Unused slots get the placeholder, because OpenCL refuses to run a kernel with an argument left
  // unset. With N table slots, the tables take arguments 6 to 5 + N and the two ca buffers 6 + N
  // and 7 + N.
  for (std::uint32_t i = 0; i < QVRT_FUSED_TABLES; ++i) encoder.set(i < tables_.size() ? tables_[i] : no_table_, 6 + i);
  encoder.set(ca_maps ? ca_maps : no_table_, 6 + QVRT_FUSED_TABLES);
  encoder.set(ca_positions ? ca_positions : no_table_, 7 + QVRT_FUSED_TABLES);
}

}  // namespace lumidrex
