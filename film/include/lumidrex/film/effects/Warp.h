#pragma once
// The perspective warp: four corner displacements of the unit square, the 3x3 matrix they
// give, and kernel_warp, which resamples a picture through such a matrix.

#include <array>
#include <memory>
#include <string>

#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/MemoryHolder.h"

namespace lumidrex {

struct WarpPoint {
  double x = 0.0, y = 0.0;
};

// The 3x3 perspective transform M (row by row, M[2][2] = 1) that maps each from[i] to to[i]:
// to = (M from) divided by its third component. The eight unknowns are solved in double
// precision by Gaussian elimination with partial pivoting; when a pivot falls below
// 100 x DBL_EPSILON the points admit no such transform and the result is all zeros but
// M[2][2].
std::array<double, 9> perspective_transform(const std::array<WarpPoint, 4>& from, const std::array<WarpPoint, 4>& to);

// Displacements in the unit square, y pointing up; positive values move a corner inwards.
struct WarpCorners {
  float top_left_x = 0.0f, top_left_y = 0.0f;          // from the left edge, from the top edge
  float top_right_x = 0.0f, top_right_y = 0.0f;        // from the right edge, from the top edge
  float bottom_right_x = 0.0f, bottom_right_y = 0.0f;  // from the right edge, from the bottom edge
  float bottom_left_x = 0.0f, bottom_left_y = 0.0f;    // from the left edge, from the bottom edge

  using Matrix = std::array<float, 9>;

  // The perspective transform that maps the corners (0, 1), (1, 1), (1, 0), (0, 0) to
  // (tlx, 1 - tly), (1 - trx, 1 - try), (1 - brx, bry), (blx, bly), these taken in float; the
  // identity when enabled is false. Stored column by column: element r + 3c is M[r][c]. The
  // one source of every warp matrix.
  static Matrix to_matrix(const WarpCorners& corners, bool enabled);
};

// kernel_warp: 0 source, 1 destination, 2 the matrix (nine floats in a buffer). Each
// destination pixel reads the source at M applied to its normalised position (y up), the
// texel itself when the sizes match, else bilinearly; outside the source, opaque black.
class WarpKernel : public Kernel {
 public:
  WarpKernel(const void* command_queue, const WarpCorners::Matrix& matrix, const std::shared_ptr<TextureHolder>& source,
             const std::shared_ptr<TextureHolder>& destination, bool wait_until_completed,
             const std::string& library_path = {});
  ~WarpKernel() override;

  void setup(CommandEncoder& encoder) override;

 private:
  std::shared_ptr<MemoryHolder> matrix_;
};

}  // namespace lumidrex
