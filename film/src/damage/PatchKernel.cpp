#include "lumidrex/film/damage/PatchKernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "PatchDraw.h"
#include "lumidrex/core/Log.h"
#include "lumidrex/film/damage/PatchCache.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/MemoryHolder.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/state/RangeValue.h"

namespace lumidrex {
namespace impl {

// What a PatchKernel and its stages share for one frame.
struct PatchKernelImpl {
  states::PatchState state;
  std::shared_ptr<PatchBundle> bundle;
  PatchKernel::Options options;
  std::vector<std::shared_ptr<TextureHolder>> textures;  // index = slot
  // One record per drawn patch and the box lists of in-place stages, kept while launches may
  // still read them.
  std::vector<std::shared_ptr<MemoryHolder>> params_buffers;
  std::shared_ptr<TextureHolder> placeholder;  // bound for a slot without texture
  std::int32_t inverse_budget = 0;
};

namespace {

// A zero 1x1 float RGBA texture: a patch or a mask that adds nothing.
std::shared_ptr<TextureHolder> blank_texel(const void* queue, TextureDesc desc) {
  desc.width = 1;
  desc.height = 1;
  desc.depth = 1;
  desc.type = TextureDesc::Type::texture2d;
  return lumidrex::TexturePool::shared().texture(queue, desc, true);
}

}  // namespace

// One launch of up to six patches: slots first_slot .. first_slot + slot_count - 1 of the
// frame's draw, each drawn anew. The constructor stocks the shared textures when they are short.
// In place (source and destination one texture) the stage runs its "_boxes" kernel once over
// each patch's box instead of over the whole frame: the pixels outside every box would only be
// read and written back unchanged.
class PatchNxKernel : public lumidrex::Kernel {
 public:
  PatchNxKernel(const void* command_queue, const std::string& kernel_name, std::int32_t first_slot,
                std::int32_t slot_count, const std::shared_ptr<PatchKernelImpl>& impl,
                const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                bool wait_until_completed, const std::string& library_path, bool boxed)
      : lumidrex::Kernel(command_queue, boxed ? boxed_name(kernel_name) : kernel_name, source, destination,
                         wait_until_completed, library_path),
        impl_(impl),
        first_slot_(first_slot),
        slot_count_(slot_count),
        boxed_(boxed) {
    if (boxed)
      set_reads_own_texel_only(true);
    else
      set_writes_every_texel(true);  // every texel is written; a stage reading it goes through a scratch
    stock();
  }

  void process() override;

 private:
  // A patch of the stage: its texture, its record as bound, the record's buffer.
  struct Slot {
    std::shared_ptr<TextureHolder> texture;
    patch_params_t params{};
    std::shared_ptr<MemoryHolder> buffer;
  };

  static std::string boxed_name(std::string name) { return name.replace(name.rfind("_overlay"), 8, "_boxes"); }
  void stock();
  void stock_entry(std::uint64_t area, float weight, std::uint64_t n, float total);
  bool draw();
  void bind(CommandEncoder& encoder) const;

  std::shared_ptr<PatchKernelImpl> impl_;
  std::int32_t first_slot_;
  std::int32_t slot_count_;
  bool boxed_;
  std::vector<Slot> slots_;
};

void PatchNxKernel::stock() {
  PatchKernelImpl& d = *impl_;
  const std::uint64_t n = PatchKernel::patch_count(d.state, d.options.freeze);
  if (d.textures.size() >= n || !d.bundle) return;
  try {
    const float b = remap_parameter(d.state.size_balance);
    const std::vector<std::uint64_t> sizes = d.bundle->get_sizes();
    std::vector<float> weights;
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      weights.push_back(std::max(0.0f, 1.0f - (1.0f - b) * static_cast<float>(k)));
      total += static_cast<std::uint64_t>(std::floor(weights.back() * static_cast<float>(n)));
    }
    if (total == 0) return;
    for (std::size_t k = 0; k < sizes.size(); ++k)
      stock_entry(sizes[k], weights[k], n, static_cast<float>(total));
  } catch (const std::exception& error) {
    log_error(true, " **** PATCH cache error: %s", error.what());
  } catch (...) {
    log_error(true, " **** PATCH cache unknown error...");
  }
}

// The images of one area: a quota by its weight, at most as many as it has, indices drawn with
// replacement (the frozen slots keep their first ones).
void PatchNxKernel::stock_entry(std::uint64_t area, float weight, std::uint64_t n, float total) {
  PatchKernelImpl& d = *impl_;
  const std::uint64_t available = d.bundle->get_count(area);
  if (available == 0 || d.textures.size() >= n) return;
  const bool jitter = d.options.amount_jitter && !d.options.freeze;
  // The quota and its index draws in one hold of the generators; slots stop filling at n.
  const std::vector<std::uint64_t> indices = PatchRandom::instance().with_sources([&](PatchRandom::Sources& s) {
    std::uint64_t m = n;
    if (jitter) m = std::uniform_int_distribution<std::uint64_t>(n / 2, n)(s.placement);
    const auto quota = static_cast<std::uint64_t>(std::floor(weight * static_cast<float>(m * n) / total));
    std::uniform_int_distribution<std::uint64_t> index(0, available - 1);
    std::vector<std::uint64_t> drawn(std::min(quota, available));
    for (auto& i : drawn) i = index(s.placement);
    return drawn;
  });

  const auto& params_cache = patch_params_cache_instance();
  for (std::uint64_t index : indices) {
    if (d.textures.size() >= n) return;
    const std::uint64_t slot = d.textures.size();
    if (d.options.freeze) index = params_cache->index_for(index, d.state, slot);
    const auto& image = d.bundle->get_image(area, index);
    if (!image) {
      log_error(true, "PatchNxKernel error: patch size: %i with index: %i is null", static_cast<int>(area),
                static_cast<int>(index));
      continue;
    }
    auto texture = patch_cache_instance()->texture_for(get_command_queue(), image, index);
    if (!texture) {
      log_error(true, "PatchNxKernel error: patch texture size: %i with index: %i is null", static_cast<int>(area),
                static_cast<int>(index));
      continue;
    }
    d.textures.push_back(std::move(texture));
  }
}

// The stage's records drawn and uploaded; false (logged) when something failed on the way.
bool PatchNxKernel::draw() {
  PatchKernelImpl& d = *impl_;
  const auto& source = get_source();
  try {
    const void* queue = get_command_queue();
    for (std::int32_t i = 0; i < slot_count_; ++i) {
      const std::size_t stocked = d.textures.size();
      const std::size_t slot = stocked == 0 ? 0 : static_cast<std::size_t>(first_slot_ + i) % stocked;
      if (stocked == 0 && !d.placeholder) d.placeholder = blank_texel(queue, TextureDesc{});
      Slot one;
      one.texture = stocked == 0 ? d.placeholder : d.textures[slot];
      one.params = draw_patch(d.state, d.inverse_budget);
      if (d.options.freeze) {
        one.params = patch_params_cache_instance()->params_for(one.params, d.state, slot);
        one.params.opacity = remap_parameter(d.state.opacity);
        one.params.chromaticity = remap_parameter(d.state.chromaticity);
      }
      fit_patch(one.params, d.state, source->get_width(), source->get_height());
      one.buffer = MemoryHolder::Make(queue, &one.params, sizeof(one.params), TextureDesc::kReadWrite);
      d.params_buffers.push_back(one.buffer);
      slots_.push_back(std::move(one));
    }
    if (!d.options.damage_mask) d.options.damage_mask = blank_texel(queue, source->get_desc());
    return true;
  } catch (const std::exception& error) {
    log_error(true, "PatchNxKernel error: %s", error.what());
  } catch (...) {
    log_error(true, "PatchNxKernel unknown error");
  }
  return false;
}

void PatchNxKernel::bind(CommandEncoder& encoder) const {
  encoder.set(get_source(), 0);
  encoder.set_output(get_destination(), 1);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    encoder.set(slots_[i].texture, static_cast<std::uint32_t>(2 * i + 2));
    encoder.set(slots_[i].buffer, static_cast<std::uint32_t>(2 * i + 3));
  }
  encoder.set(impl_->options.damage_mask, static_cast<std::uint32_t>(2 * slot_count_ + 2));
}

void PatchNxKernel::process() {
  const auto& destination = get_destination();
  if (!get_source() || !destination) throw std::runtime_error("a patch stage needs a source and a destination");
  // A stage whose records could not all be drawn does not launch.
  if (!draw()) throw std::runtime_error("the patch stage's records are incomplete");
  const auto width = static_cast<std::int64_t>(destination->get_width());
  const auto height = static_cast<std::int64_t>(destination->get_height());
  if (!boxed_) {
    execute([&](CommandEncoder& encoder) {
      bind(encoder);
      return CommandEncoder::Size{destination->get_width(), destination->get_height(), 1};
    });
    return;
  }
  // Every patch's box, then one launch per box that holds pixels.
  std::vector<std::array<std::int32_t, 4>> boxes;
  for (const Slot& slot : slots_) {
    const PatchBox box = patch_box(slot.params, static_cast<std::int64_t>(slot.texture->get_width()),
                                   static_cast<std::int64_t>(slot.texture->get_height()), width, height);
    boxes.push_back({static_cast<std::int32_t>(box.x0), static_cast<std::int32_t>(box.y0),
                     static_cast<std::int32_t>(box.x1), static_cast<std::int32_t>(box.y1)});
  }
  const auto buffer = MemoryHolder::Make(get_command_queue(), boxes.data(), boxes.size() * sizeof(boxes[0]),
                                         TextureDesc::kReadWrite);
  impl_->params_buffers.push_back(buffer);
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const auto& box = boxes[k];
    if (box[2] <= box[0] || box[3] <= box[1]) continue;
    execute([&](CommandEncoder& encoder) {
      bind(encoder);
      const auto at = static_cast<std::uint32_t>(2 * slot_count_ + 3);
      encoder.set(buffer, at);
      encoder.set(static_cast<std::int32_t>(k), at + 1);
      return CommandEncoder::Size{static_cast<std::uint64_t>(box[2] - box[0]),
                                  static_cast<std::uint64_t>(box[3] - box[1]), 1};
    });
  }
}

}  // namespace impl

PatchKernel::PatchKernel(const void* command_queue, const states::PatchState& state,
                         const std::shared_ptr<PatchBundle>& bundle, const Options& options,
                         const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                         const std::string& library_path)
    : PassKernel(command_queue, source, destination, wait_until_completed, library_path),
      impl_(std::make_shared<impl::PatchKernelImpl>()) {
  impl_->state = state;
  impl_->bundle = bundle;
  impl_->options = options;
  const float inverse = remap_parameter(state.negative_balance) * static_cast<float>(patch_count(state, options.freeze));
  impl_->inverse_budget = static_cast<std::int32_t>(inverse);
}

PatchKernel::~PatchKernel() = default;

std::uint64_t PatchKernel::patch_count(const states::PatchState& state, bool freeze) {
  const float n = std::floor(state.amount.value * (freeze ? 1.0f : state.type_params.amount_factor));
  return n > 0.0f ? static_cast<std::uint64_t>(n) : 0;
}

std::vector<PatchKernel::Stage> PatchKernel::stage_plan(std::uint64_t count) {
  std::vector<Stage> plan;
  std::int32_t first = 0;
  for (std::uint64_t i = 0; i < count / 6; ++i, first += 6) plan.push_back({"kernel_lumidrex_patch06_overlay", first, 6});
  if (const auto rest = static_cast<std::int32_t>(count % 6))
    plan.push_back({"kernel_lumidrex_patch0" + std::to_string(rest) + "_overlay", first, rest});
  return plan;
}

std::uint64_t PatchKernel::frame_count(const states::PatchState& state, const Options& options) {
  const std::uint64_t n = patch_count(state, options.freeze);
  if (!options.amount_jitter || options.freeze) return n;
  return impl::PatchRandom::instance().with_sources([n](impl::PatchRandom::Sources& s) {
    return std::uniform_int_distribution<std::uint64_t>(n > 10 ? n - 10 : 0, n)(s.count);
  });
}

void PatchKernel::set_in_place_boxes(bool on) { boxes_ = on; }

std::int32_t PatchKernel::inverse_budget() const { return impl_->inverse_budget; }

std::size_t PatchKernel::stocked_textures() const { return impl_->textures.size(); }

void PatchKernel::process() {
  impl::PatchKernelImpl& d = *impl_;
  const std::uint64_t count = frame_count(d.state, d.options);

  const auto source = get_source();
  const auto destination = get_destination();
  // Failures are logged here as everywhere in this kernel, never thrown.
  const auto copy = [&] {
    if (source == destination) return;
    try {
      PassKernel(get_command_queue(), source, destination, default_wait_until_completed, {}).process();
    } catch (const std::exception& error) {
      log_error(true, "PatchKernel kernel_lumidrex_pass error: %s", error.what());
    }
  };
  if (count == 0 || !d.bundle || d.bundle->get_sizes().empty()) return copy();

  // Each stage reads what the last successful one wrote; a failed stage is logged and skipped.
  // With boxes, a frame of the destination's size is copied first and every stage draws in place.
  std::shared_ptr<TextureHolder> current = source;
  if (boxes_ && source && destination && source != destination && source->get_width() == destination->get_width() &&
      source->get_height() == destination->get_height()) {
    copy();
    current = destination;
  }
  std::int32_t first_slot = 0;
  for (const Stage& stage : stage_plan(count)) {
    const bool full = stage.slot_count == 6;
    try {
      const bool boxed = boxes_ && current == destination;
      impl::PatchNxKernel kernel(get_command_queue(), stage.kernel_name, first_slot, stage.slot_count, impl_, current,
                                 destination, get_wait_completed(), get_library_path(), boxed);
      kernel.set_mask(get_mask());
      kernel.process();
      current = destination;
      first_slot += stage.slot_count;
    } catch (const std::runtime_error& error) {
      if (full)
        log_error(true, "PatchKernel one_stage_kernel_name: %s, error: %s", stage.kernel_name.c_str(), error.what());
      else
        log_error(true, "PatchKernel kernel_name: %s kernel_number = %i error: %s", stage.kernel_name.c_str(),
                  stage.slot_count, error.what());
    } catch (...) {
      log_error(true, "PatchNxKernel unknown error on: %s", stage.kernel_name.c_str());
    }
  }
  // Not one stage ran: the destination still gets the frame.
  if (current != destination) copy();
}

void seed_patch_random(std::uint64_t seed) { impl::PatchRandom::instance().seed(seed); }

}  // namespace lumidrex
