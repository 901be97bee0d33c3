/*
 * Runs window filters as a row pass followed by a column pass, repeated for the given number of
 * iterations. The library's own three kernels take a buffer path: the source goes into a float
 * buffer, the row pass writes a second buffer and the column pass writes the destination. Other
 * kernel names run their own kernel twice per iteration over textures, with a work texture in
 * between. From the second iteration on, the destination is also the input, so the passes depend
 * on the queue running in order.
 */
#include "lumidrex/gpu/MorphKernel.h"

#include <limits>
#include <stdexcept>

#include "lumidrex/gpu/TexturePool.h"

namespace lumidrex {

namespace {
// The kernels take the size as a 32-bit int. Checking it in the constructor's initializer list
// makes the later casts of size_ lossless.
std::uint64_t checked_size(std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::out_of_range("MorphKernel: window size " + std::to_string(size) + " does not fit a 32-bit int");
  return size;
}
}  // namespace

MorphKernel::MorphKernel(const void* command_queue, const std::string& kernel_name,
                         const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, std::uint64_t size,
                         std::uint64_t iterations, bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, kernel_name, source, destination, wait_until_completed, library_path),
      size_(checked_size(size)),
      iterations_(iterations) {}

MorphKernel::~MorphKernel() = default;

namespace {
// The buffer form of the library's own window kernels: 0 dilate, 1 erode, 2 saturation average.
int buffer_operation(const std::string& kernel_name) {
  // The numbers are passed on to the kernels as their op argument, so they must agree with the
  // kernel source.
  if (kernel_name == "kernel_dilate") return 0;
  if (kernel_name == "kernel_erode") return 1;
  if (kernel_name == "kernel_saturation_average") return 2;
  // Sends process down the image path with the caller's own kernel.
  return -1;
}
}  // namespace

void MorphKernel::process() {
  std::shared_ptr<TextureHolder> from = get_source();
  const auto destination = get_destination();
  // Without both textures nothing is launched and no error is raised.
  if (!from || !destination) return;
  const auto size = static_cast<std::int32_t>(size_);
  const auto queue = get_command_queue();
  const int operation = buffer_operation(get_kernel_name());
  if (operation < 0) {
    process_images(from, destination);
    return;
  }
  const bool wait = get_wait_completed();
  const auto& library = get_library_path();
  // Created on every call, but the kernels behind them come from the cache in Function.cpp after
  // their first use. The kernel named in the constructor is not launched on this path.
  Function input(queue, "kernel_morph_input", wait, library);
  Function rows(queue, "kernel_morph_rows", wait, library);
  Function columns(queue, "kernel_morph_columns", wait, library);
  Function row_runs(queue, "kernel_morph_row_runs", wait, library);
  Function column_runs(queue, "kernel_morph_column_runs", wait, library);
  const auto op = static_cast<std::int32_t>(operation);
  const auto w = static_cast<std::int32_t>(destination->get_width());
  const auto h = static_cast<std::int32_t>(destination->get_height());
  // The line passes take four texels of a row per item.
  const CommandEncoder::Size quads{(destination->get_width() + 3) / 4, destination->get_height(), 1};
  // With zero iterations no pass runs and the destination keeps its content.
  for (std::uint64_t i = 0; i < iterations_; ++i) {
    // The source may differ in width from the destination in the first iteration; afterwards from
    // is the destination and n equals w.
    const auto n = static_cast<std::int32_t>(from->get_width());
    // Windows of 9 and more: the runs share the middle of their windows.
    const bool runs = operation != 2 && size >= 4;
    auto& pool = TexturePool::shared();
    // Has the source's width but the destination's height, as the row pass is the one that goes
    // from n to w. Four floats per texel make 80000 bytes for 100 by 50.
    const auto lines = pool.buffer(queue, from->get_width() * destination->get_height() * 4 * sizeof(float));
    const auto work = pool.buffer(queue, destination->get_width() * destination->get_height() * 4 * sizeof(float));
    // This is the one pass that reads the texture. Once it has run, the column pass can overwrite
    // the destination even when that is also the source.
    input.execute([&](CommandEncoder& encoder) {
      encoder.set(from, 0);
      encoder.set(lines, 1);
      encoder.set(n, 2);
      encoder.set(h, 3);
      encoder.set(op, 4);
      return CommandEncoder::Size{from->get_width(), destination->get_height(), 1};
    });
    // Runs of eight positions along four lines per item, or four texels of a row per item.
    const bool row_runs_fit = runs && n == w;
    // The run form needs equal widths on both sides, so a first iteration that changes the width
    // falls back to the plain row pass.
    auto& row_pass = row_runs_fit ? row_runs : rows;
    row_pass.execute([&](CommandEncoder& encoder) {
      encoder.set(lines, 0);
      encoder.set(work, 1);
      encoder.set(n, 2);
      encoder.set(w, 3);
      encoder.set(h, 4);
      encoder.set(size, 5);
      encoder.set(op, 6);
      // Rounded up so that the edges are covered: 100 by 50 gives 13 by 13 items for runs, and 25
      // by 50 for the plain pass.
      return row_runs_fit ? CommandEncoder::Size{(destination->get_width() + 7) / 8, (destination->get_height() + 3) / 4, 1}
                          : quads;
    });
    // No width check is needed here, because work already has the destination's size.
    auto& column_pass = runs ? column_runs : columns;
    column_pass.execute([&](CommandEncoder& encoder) {
      encoder.set(work, 0);
      encoder.set_output(destination, 1);
      encoder.set(w, 2);
      encoder.set(h, 3);
      encoder.set(size, 4);
      encoder.set(op, 5);
      // The grouping is turned round for columns: 100 by 50 gives 25 by 7 items.
      return runs ? CommandEncoder::Size{(destination->get_width() + 3) / 4, (destination->get_height() + 7) / 8, 1}
                  : quads;
    });
    from = destination;
  }
}

// The kernel must take the input, output, window size and step as arguments 0 to 3, since the same
// kernel serves both directions.
void MorphKernel::process_images(std::shared_ptr<TextureHolder> from,
                                 const std::shared_ptr<TextureHolder>& destination) {
  // Starts from the destination's description, so the work texture matches its size while format
  // and memory flags are replaced.
  TextureDesc desc = destination->get_desc();
  desc.pixel_format = TextureDesc::PixelFormat::half_float;
  desc.mem_flags = TextureDesc::kDeviceOnly;
  const auto work = TexturePool::shared().texture(get_command_queue(), desc);
  const auto size = static_cast<std::int32_t>(size_);

  // The input and output of a pass are never the same texture, as work stands between from and
  // destination.
  const auto pass = [&](const std::shared_ptr<TextureHolder>& in, const std::shared_ptr<TextureHolder>& out,
                        const math::int2& step) {
    execute([&](CommandEncoder& encoder) {
      encoder.set(in, 0);
      encoder.set(out, 1);
      encoder.set(size, 2);
      encoder.set(step, 3);
      return CommandEncoder::Size{out->get_width(), out->get_height(), out->get_depth()};
    });
  };
  for (std::uint64_t i = 0; i < iterations_; ++i) {
    // The step selects the direction: {1, 0} goes along the rows and {0, 1} down the columns.
    pass(from, work, math::int2{1, 0});
    pass(work, destination, math::int2{0, 1});
    from = destination;
  }
}

// The kernel name is what selects the buffer path in process, here operation 0.
DilateKernel::DilateKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                           const std::shared_ptr<TextureHolder>& destination, std::uint64_t size,
                           std::uint64_t iterations, bool wait_until_completed, const std::string& library_path)
    : MorphKernel(command_queue, "kernel_dilate", source, destination, size, iterations, wait_until_completed,
                  library_path) {}

ErodeKernel::ErodeKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                         const std::shared_ptr<TextureHolder>& destination, std::uint64_t size,
                         std::uint64_t iterations, bool wait_until_completed, const std::string& library_path)
    : MorphKernel(command_queue, "kernel_erode", source, destination, size, iterations, wait_until_completed,
                  library_path) {}

// Operation 2 stays on the plain row and column passes at any window size.
SaturationAverage::SaturationAverage(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                                     const std::shared_ptr<TextureHolder>& destination, std::uint64_t size,
                                     std::uint64_t iterations, bool wait_until_completed,
                                     const std::string& library_path)
    : MorphKernel(command_queue, "kernel_saturation_average", source, destination, size, iterations,
                  wait_until_completed, library_path) {}

}  // namespace lumidrex
