/*
 * Warps the picture with a perspective matrix computed from how far each corner is moved. The
 * corner insets become four target points, an 8x8 linear system gives the matrix that takes the
 * unit square to them, and the result is reordered and uploaded once when the kernel is built.
 */
#include "lumidrex/film/effects/Warp.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "lumidrex/gpu/TextureDesc.h"

namespace lumidrex {

// Solves by Gaussian elimination with row pivoting. When no usable pivot is left it returns a
// matrix that is zero except for m22 = 1, so callers get no error.
std::array<double, 9> perspective_transform(const std::array<WarpPoint, 4>& from, const std::array<WarpPoint, 4>& to) {
  // Unknowns m00 m01 m02 m10 m11 m12 m20 m21 (m22 = 1); rows i and i + 4 are point i's
  // equations for u and v: m00 x + m01 y + m02 - m20 x u - m21 y u = u, alike for v.
  double a[8][8] = {};
  double b[8];
  for (int i = 0; i < 4; ++i) {
    const auto [x, y] = from[static_cast<std::size_t>(i)];
    const auto [u, v] = to[static_cast<std::size_t>(i)];
    a[i][0] = a[i + 4][3] = x;
    a[i][1] = a[i + 4][4] = y;
    a[i][2] = a[i + 4][5] = 1.0;
    a[i][6] = -x * u;
    a[i][7] = -y * u;
    a[i + 4][6] = -x * v;
    a[i + 4][7] = -y * v;
    b[i] = u;
    b[i + 4] = v;
  }
  std::array<double, 9> m{};
  m[8] = 1.0;
  for (int col = 0; col < 8; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 8; ++row)
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    if (std::fabs(a[pivot][col]) < 100.0 * DBL_EPSILON) return m;
    if (pivot != col) {
      std::swap(a[pivot], a[col]);
      std::swap(b[pivot], b[col]);
    }
    const double scale = -1.0 / a[col][col];
    for (int row = col + 1; row < 8; ++row) {
      const double factor = a[row][col] * scale;
      // Starts right of the pivot column; the entries below the pivot are left as they are because
      // nothing reads them again.
      for (int k = col + 1; k < 8; ++k) a[row][k] += factor * a[col][k];
      b[row] += factor * b[col];
    }
  }
  for (int row = 7; row >= 0; --row) {
    double sum = b[row];
    // b turns into the solution from the bottom up, so b[k] for k > row already holds final
    // unknowns.
    for (int k = row + 1; k < 8; ++k) sum -= a[row][k] * b[k];
    b[row] = sum / a[row][row];
  }
  for (int i = 0; i < 8; ++i) m[static_cast<std::size_t>(i)] = b[i];
  return m;
}

WarpCorners::Matrix WarpCorners::to_matrix(const WarpCorners& c, bool enabled) {
  // The corners run top left, top right, bottom right, bottom left, with y pointing up.
  const std::array<WarpPoint, 4> from = {{{0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}, {0.0, 0.0}}};
  std::array<WarpPoint, 4> to = from;
  if (enabled) {
    // Insets count inwards from each corner: top left x 0.1 and y 0.2 gives (0.1, 0.8).
    to[0] = {c.top_left_x, 1.0f - c.top_left_y};
    to[1] = {1.0f - c.top_right_x, 1.0f - c.top_right_y};
    to[2] = {1.0f - c.bottom_right_x, c.bottom_right_y};
    to[3] = {c.bottom_left_x, c.bottom_left_y};
  }
  const std::array<double, 9> m = perspective_transform(from, to);
  Matrix result{};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t col = 0; col < 3; ++col) result[r + 3 * col] = static_cast<float>(m[3 * r + col]);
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
