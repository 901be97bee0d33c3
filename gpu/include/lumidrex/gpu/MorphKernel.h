#pragma once
// Separable neighbourhood operations: a horizontal and a vertical pass per iteration.

#include <cstdint>
#include <memory>
#include <string>

#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

class MorphKernel : public Kernel {
 public:
  // size: half-width of the window (2 size + 1 pixels); above 2^31 - 1 it throws std::out_of_range.
  MorphKernel(const void* command_queue, const std::string& kernel_name, const std::shared_ptr<TextureHolder>& source,
              const std::shared_ptr<TextureHolder>& destination, std::uint64_t size, std::uint64_t iterations,
              bool wait_until_completed, const std::string& library_path = {});
  ~MorphKernel() override;

  using Kernel::process;
  // Each iteration: source into a half-float work line with step (1, 0), then into the
  // destination with step (0, 1); later iterations start from the destination. The library's
  // own kernels run as buffer passes (four texels per work item); another kernel name runs as
  // two image passes of that kernel. Without a source or destination nothing happens.
  void process() override;

  std::uint64_t get_size() const { return size_; }
  std::uint64_t get_iterations() const { return iterations_; }

 private:
  void process_images(std::shared_ptr<TextureHolder> from, const std::shared_ptr<TextureHolder>& destination);

  std::uint64_t size_ = 0;
  std::uint64_t iterations_ = 0;
};

// Per-channel maximum, alpha included, starting from 0.
class DilateKernel : public MorphKernel {
 public:
  DilateKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
               const std::shared_ptr<TextureHolder>& destination, std::uint64_t size, std::uint64_t iterations,
               bool wait_until_completed, const std::string& library_path = {});
};

// Per-channel minimum, alpha included, starting from 1.
class ErodeKernel : public MorphKernel {
 public:
  ErodeKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
              const std::shared_ptr<TextureHolder>& destination, std::uint64_t size, std::uint64_t iterations,
              bool wait_until_completed, const std::string& library_path = {});
};

// Keeps each pixel's L* and alpha; a* and b* become the means over the window.
class SaturationAverage : public MorphKernel {
 public:
  SaturationAverage(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                    const std::shared_ptr<TextureHolder>& destination, std::uint64_t size, std::uint64_t iterations,
                    bool wait_until_completed, const std::string& library_path = {});
};

}  // namespace lumidrex
