#pragma once
// The fast blur and the Gaussian blur on float4 buffers of the pool, run up to the point where
// a consumer kernel of the caller takes the result over: the last column pass (or the
// upsampling of a reduced result) runs inside the consumer, which reads the result through
// QVRT_BLUR_RESULT (kernels/opencl/blur_kernels.h) or QVRT_GAUSSIAN_RESULT
// (kernels/channel_utils.h). The results equal FastBlur's and GaussianBlur's on textures.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lumidrex/gpu/ChannelsHolder.h"
#include "lumidrex/gpu/EdgesDetector.h"
#include "lumidrex/gpu/FastBlur.h"
#include "lumidrex/gpu/MemoryHolder.h"

namespace lumidrex {

// A float4 buffer of width x height texels from the shared pool.
std::shared_ptr<MemoryHolder> texel_buffer(const void* command_queue, std::uint64_t width, std::uint64_t height);

// Launch size of a pass that takes four texels of a row per item.
CommandEncoder::Size texel_quads(std::uint64_t width, std::uint64_t height);

// Where a consumer reads a fast blur's result.
struct FastBlurResult {
  std::int32_t mode = 0;  // 0 the input itself (radius 0), 1 the column pass of data, 2 data brought up
  std::shared_ptr<MemoryHolder> data;
  std::int32_t width = 0, height = 0;  // of data
  FastBlur::Options options;           // the taps of the column pass
  // Binds the QVRT_BLUR_RESULT arguments from index `first` on; returns the index after them.
  std::uint32_t bind(CommandEncoder& encoder, std::uint32_t first) const;
};

// The passes of `blur` (its radius and filter, queue, wait flag and library) over `input`, a
// float4 buffer of w x h, that come before the consumer's.
FastBlurResult fast_blur_passes(const FastBlur& blur, const std::shared_ptr<MemoryHolder>& input, std::int32_t w,
                                std::int32_t h);

// The result written into a float4 buffer of w x h, rounded to half float with `round`.
void write_fast_blur_result(const Function& owner, const FastBlurResult& result, const std::shared_ptr<MemoryHolder>& out,
                            std::int32_t w, std::int32_t h, bool round);

// EdgesDetector's passes over a float4 buffer of w x h up to its blurred edge map, which goes
// into `edges` (as the work format holds it); the detector's last pass, a bilinear resample,
// is the consumer's. The gradients are taken of the softened copy's luma.
void write_edge_map(const Function& owner, const EdgesDetector::Options& options,
                    const std::shared_ptr<MemoryHolder>& input, const std::shared_ptr<MemoryHolder>& edges,
                    std::int32_t w, std::int32_t h);

// A Gaussian blur of each lane of a float4 buffer by its own radius (0: the lane is not blurred),
// with the curve of the transform around the blur in the lanes it enables: GaussianBlur's
// result, lane for channel.
class LaneGaussian {
 public:
  struct Result {
    std::int32_t mode = 0;  // 0 no lane blurred, 1 the column pass of data, 2 data merged
    std::shared_ptr<MemoryHolder> data;
    std::shared_ptr<MemoryHolder> weights;  // mode 1: one float4 per tap
    std::int32_t taps = 0;
    // Binds the QVRT_GAUSSIAN_RESULT arguments from index `first` on; returns the index after them.
    std::uint32_t bind(CommandEncoder& encoder, std::uint32_t first, const LaneGaussian& blur) const;
  };

  LaneGaussian(const Function& owner, const math::float4& radius, const ChannelsTransform& transform, int edge_mode,
               float accuracy);

  // Every blurred lane at full resolution: the producer curves its lanes forward (curve()) and
  // the consumer's column pass curves them back. Otherwise the producer writes them as they are.
  bool folded() const { return folded_; }
  // The QVRT_LANE_CURVES arguments (the lanes that are both blurred and curved) from `first` on;
  // returns the index after them.
  std::uint32_t bind_curves(CommandEncoder& encoder, std::uint32_t first) const;

  // The passes over input (w x h; curved when folded) before the consumer's.
  Result passes(const std::shared_ptr<MemoryHolder>& input, std::int32_t w, std::int32_t h) const;

 private:
  struct Lane {
    std::vector<float> weights;
    float scale = 1.0f;
  };
  // The weights of the given lanes, one float4 per tap, each lane's own centred; lanes not
  // given pass through (1 at the centre) with `pass`, else weigh 0.
  std::shared_ptr<MemoryHolder> pack(const std::array<bool, 4>& lanes, bool pass, std::int32_t& taps) const;

  const Function& owner_;
  std::array<Lane, 4> lanes_;
  ChannelsTransform transform_;
  int edge_mode_;
  bool folded_ = false;
  bool any_ = false;
};

}  // namespace lumidrex
