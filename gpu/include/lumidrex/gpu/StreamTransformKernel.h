#pragma once
// A stream colour transform of a frame ("kernel_stream_transform_ext"): transform function,
// 3D table, mixed with the input by impact.

#include <memory>
#include <string>

#include "lumidrex/core/kernels/types.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/Matrix.h"

namespace lumidrex {

class StreamTransformKernel : public Kernel {
 public:
  struct Options {
    QVRT_GammaParameters gamma{};
    QVRT_LogParameters log{};
    math::float4x4 forward_matrix = math::float4x4(arma::fill::eye);
    math::float4x4 inverse_matrix = math::float4x4(arma::fill::eye);
    QVRT_TransformDirection direction = QVRT_None;
    bool lut_enabled = false;
    bool function_enabled = false;
    float impact = 1.0f;
    std::shared_ptr<TextureHolder> lut;  // 3D table; bound (and unread) even when off
  };

  StreamTransformKernel(const void* command_queue, const Options& options,
                        const std::shared_ptr<TextureHolder>& source,
                        const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
                        const std::string& library_path = {});

  using Kernel::process;
  // A cubic table of up to kSharedTableSize points is read once per work group into local
  // memory ("kernel_stream_transform_shared", runs of pixels per item); other tables are
  // sampled per pixel. Without a source, destination or table nothing happens.
  void process() override;
  void setup(CommandEncoder& encoder) override;

  static constexpr std::uint64_t kSharedTableSize = 33;
  static constexpr std::uint64_t kRun = 16;  // pixels of a row per item of the shared form

  const Options& get_options() const { return options_; }
  void set_options(const Options& options) { options_ = options; }

 private:
  Options options_;
};

}  // namespace lumidrex
