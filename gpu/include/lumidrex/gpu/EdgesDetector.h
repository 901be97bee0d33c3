#pragma once
// Edge map: fast pre-blur, 3x3 luma gradients, blur of the map, bilinear resample into the
// destination. Red is the horizontal gradient energy, green the vertical one.

#include <memory>
#include <string>

#include "lumidrex/gpu/Kernel.h"

namespace lumidrex {

class EdgesDetector : public Kernel {
 public:
  struct Options {
    float detail = 1.0f;         // pre-blur radius (1 - detail) * 15 + 1
    float blur_radius = 2.0f;    // blur of the edge map
    float radius = 3.0f;         // centre to outer rows and columns, in source pixels
    float edge_strength = 4.0f;  // gain of the squared gradients
  };

  EdgesDetector(const void* command_queue, const Options& options, const std::shared_ptr<TextureHolder>& source,
                const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                const std::string& library_path = {});
  ~EdgesDetector() override;

  using Kernel::process;
  // Without a source or destination nothing happens.
  void process() override;

  const Options& get_options() const { return options_; }

 private:
  Options options_;
};

}  // namespace lumidrex
