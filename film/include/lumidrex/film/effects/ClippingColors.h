#pragma once
// Clipping indication: pixels whose luma reaches the low threshold turn pure blue, those
// reaching the high threshold pure red; the others stay.

#include <memory>
#include <string>

#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/state/ClippingColors.h"

namespace lumidrex {

// kernel_clipping_colors. The low test comes first.
class ClippingColorsKernel : public Kernel {
 public:
  struct Options {
    float low = 0.0f;
    float high = 1.0f;

    static Options from(const states::ClippingColors& record) { return {record.low_limit, record.high_limit}; }
  };

  ClippingColorsKernel(const void* command_queue, const Options& options, const std::shared_ptr<TextureHolder>& source,
                       const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                       const std::string& library_path = {});
  // Thresholds 0 and 1 until set_options.
  ClippingColorsKernel(const void* command_queue, const std::shared_ptr<TextureHolder>& source,
                       const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                       const std::string& library_path = {});
  ~ClippingColorsKernel() override;

  void set_options(const Options& options) { options_ = options; }
  const Options& get_options() const { return options_; }

  // 2 low, 3 high.
  void setup(CommandEncoder& encoder) override;

 private:
  Options options_;
};

}  // namespace lumidrex
