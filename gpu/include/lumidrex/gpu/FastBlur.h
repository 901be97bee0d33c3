#pragma once
// RGBA blur in two passes of one line kernel with paired bilinear reads; large radii run at
// a resolution reduced by a power of two.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/MemoryHolder.h"

namespace lumidrex {

// A one-dimensional filter folded into sample pairs: pair i reads at +offsets[i] and
// -offsets[i] with weights[i] each.
struct LineWeights {
  std::vector<float> weights;
  std::vector<float> offsets;
  int samples = 0;
};

// mode 0: Gaussian of 4 ceil(s) - 1 taps and sigma 2 s / 3; mode 1: the quadratic kernel of
// radius q = 4 ceil(s) - 1 when q > 8, else the Gaussian of 3 s. s of 0 gives the taps (0, 1, 0).
// A mode other than 0 and 1 throws std::invalid_argument; a negative s counts as 0.
LineWeights make_line_weights(int mode, float radius);

class FastBlur : public Kernel {
 public:
  static constexpr int kLimit = 17;  // largest reduced radius blurred without a further halving

  struct Options {
    std::shared_ptr<MemoryHolder> weights;
    std::shared_ptr<MemoryHolder> offsets;
    int samples = 0;
    float scale = 1.0f;  // working resolution is the destination's divided by this
    // The pairs as one convolution away from the edges: tap_count integer taps from offset
    // first_tap on; reach is the largest pair offset.
    std::shared_ptr<MemoryHolder> taps;
    int first_tap = 0;
    int tap_count = 0;
    float reach = 0.0f;
  };

  // mode 0 Gaussian, 1 quadratic; any other mode throws std::invalid_argument.
  FastBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
           const std::shared_ptr<TextureHolder>& destination, float radius, int mode, bool wait_until_completed,
           const std::string& library_path = {});
  FastBlur(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
           const std::shared_ptr<TextureHolder>& destination, float radius, bool wait_until_completed,
           const std::string& library_path = {});
  ~FastBlur() override;

  // Rebuilds the options; a negative radius counts as 0.
  void set_radius(float radius);
  using Kernel::process;
  // Without a source or destination nothing happens.
  void process() override;

  float get_radius() const { return radius_[0]; }
  int get_mode() const { return mode_; }
  const Options& get_options() const { return options_; }

 private:
  void fast_process(const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                    const Options& options);

  std::array<float, 4> radius_{};
  Options options_;
  int mode_ = 0;
  int limit_ = kLimit;
};

}  // namespace lumidrex
