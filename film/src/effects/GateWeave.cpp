/*
 * Passes a source through the gate weave kernel with the state's scale, translation and angle.
 * process() first brings a source of another size to the destination's size in a pooled texture,
 * launch() then chooses between the plain kernel and the one that works in runs of pixels, and
 * setup() binds the same four values for both.
 */
#include "lumidrex/film/effects/GateWeave.h"

#include "lumidrex/gpu/Function.h"
#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {
namespace {
constexpr const char* kKernelName = "kernel_gate_weave";
constexpr std::uint64_t kRun = 8;  // pixels per work item of kernel_gate_weave_runs
}

GateWeaveKernel::GateWeaveKernel(const void* command_queue, const State& state,
                                 const std::shared_ptr<TextureHolder>& source,
                                 const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                                 const std::string& library_path)
    : StateKernel(command_queue, kKernelName, state, source, destination, wait_until_completed, library_path) {
  set_writes_every_texel(true);
}

GateWeaveKernel::~GateWeaveKernel() = default;

void GateWeaveKernel::process() {
  const auto source = get_source();
  const auto& destination = get_destination();
  if (!source || !destination || (source->get_width() == destination->get_width() &&
                                  source->get_height() == destination->get_height())) {
    launch();
    return;
  }
  auto resized = TexturePool::shared().texture(get_command_queue(), destination->get_desc());
  PassKernel(get_command_queue(), source, resized, get_wait_completed()).process();
  set_source(resized);
  // launch() finds its input through get_source(), so the resized texture is set only for the
  // length of the call; the catch puts the caller's source back before an exception goes on.
  try {
    launch();
  } catch (...) {
    set_source(source);
    throw;
  }
  set_source(source);
}

void GateWeaveKernel::set_runs(bool on) { runs_ = on; }

void GateWeaveKernel::launch() {
  const auto& source = get_source();
  const auto& destination = get_destination();
  if (!runs_ || !source || !destination) return StateKernel::process();
  Function runs(get_command_queue(), "kernel_gate_weave_runs", get_wait_completed(), get_library_path());
  runs.set_writes_every_texel(true);
  runs.execute([&](CommandEncoder& encoder) {
    encoder.set(source, 0);
    encoder.set_output(destination, 1);
    setup(encoder);
    // Rounded up so that a last partial run gets an item: a width of 1921 gives 1928 / 8 = 241,
    // the last one for a single pixel.
    return CommandEncoder::Size{(destination->get_width() + kRun - 1) / kRun, destination->get_height(), 1};
  });
}

void GateWeaveKernel::setup(CommandEncoder& encoder) {
  const auto& weave = state_.gate_weave;
  encoder.set(weave.scale, 2);
  encoder.set(weave.translate_x, 3);
  encoder.set(weave.translate_y, 4);
  encoder.set(weave.angle, 5);
}

}  // namespace lumidrex
