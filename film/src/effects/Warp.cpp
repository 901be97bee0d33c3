#include "lumidrex/film/effects/Warp.h"

#include <opencv2/imgproc.hpp>

#include "lumidrex/gpu/TextureDesc.h"

namespace lumidrex {

WarpCorners::Matrix WarpCorners::to_matrix(const WarpCorners& c, bool enabled) {
  const cv::Point2f from[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  cv::Point2f to[4] = {from[0], from[1], from[2], from[3]};
  if (enabled) {
    to[0] = {c.top_left_x, 1.0f - c.top_left_y};
    to[1] = {1.0f - c.top_right_x, 1.0f - c.top_right_y};
    to[2] = {1.0f - c.bottom_right_x, c.bottom_right_y};
    to[3] = {c.bottom_left_x, c.bottom_left_y};
  }
  const cv::Mat m = cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);  // 3x3, double
  Matrix result{};
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 3; ++col) result[static_cast<std::size_t>(r + 3 * col)] = static_cast<float>(m.at<double>(r, col));
  return result;
}

WarpKernel::WarpKernel(const void* command_queue, const WarpCorners::Matrix& matrix,
                       const std::shared_ptr<TextureHolder>& source, const std::shared_ptr<TextureHolder>& destination,
                       bool wait_until_completed, const std::string& library_path)
    : Kernel(command_queue, "kernel_warp", source, destination, wait_until_completed, library_path),
      matrix_(MemoryHolder::Make(command_queue, matrix.data(), sizeof(matrix), TextureDesc::kReadWrite)) {
  set_writes_every_texel(true);
}

WarpKernel::~WarpKernel() = default;

void WarpKernel::setup(CommandEncoder& encoder) { encoder.set(matrix_, 2); }

}  // namespace lumidrex
