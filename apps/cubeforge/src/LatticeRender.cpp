#include "LatticeRender.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "lumidrex/core/Parallel.h"
#include "lumidrex/film/processor/Film.h"
#include "lumidrex/film/processor/FusedPass.h"
#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/gpu/opencl/OpenCL.h"

namespace lumidrex::cubeforge {
namespace {

// Widest row of the lattice image: the Hald image of 256 levels is as wide, so any device that
// renders that one renders this.
constexpr std::uint64_t kMaxLatticeWidth = 4096;

// A float RGBA image mapped into host memory, unmapped (and so handed back to the device) when
// the mapping ends. Blocking: the queue's earlier work on the image is done when it is made.
class Mapping {
 public:
  Mapping(const void* command_queue, const std::shared_ptr<TextureHolder>& texture, cl_map_flags flags)
      : queue_(static_cast<cl_command_queue>(const_cast<void*>(command_queue))),
        image_(static_cast<cl_mem>(texture->get_memory())) {
    const std::size_t origin[3] = {0, 0, 0};
    const std::size_t region[3] = {texture->get_width(), texture->get_height(), texture->get_depth()};
    cl_int status = CL_SUCCESS;
    data_ = static_cast<unsigned char*>(clEnqueueMapImage(queue_, image_, CL_TRUE, flags, origin, region, &row_pitch_,
                                                          &slice_pitch_, 0, nullptr, nullptr, &status));
    if (status != CL_SUCCESS || !data_)
      throw std::runtime_error("Unable to map a LUT lattice texture: " + std::to_string(status));
  }
  ~Mapping() {
    clEnqueueUnmapMemObject(queue_, image_, data_, 0, nullptr, nullptr);
    clFinish(queue_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  float* texel(std::uint64_t x, std::uint64_t y, std::uint64_t z = 0) const {
    return reinterpret_cast<float*>(data_ + z * slice_pitch_ + y * row_pitch_ + x * 4 * sizeof(float));
  }

 private:
  cl_command_queue queue_;
  cl_mem image_;
  unsigned char* data_ = nullptr;
  std::size_t row_pitch_ = 0;
  std::size_t slice_pitch_ = 0;
};

}  // namespace

std::vector<std::uint32_t> resampled_levels(std::uint32_t levels, std::uint32_t points) {
  std::vector<bool> read(levels, false);
  if (levels == 0) return {};
  const double last = levels - 1;
  for (std::uint32_t i = 0; i < points; ++i) {
    const double position = points > 1 ? last * i / (points - 1) : 0.0;
    // Both neighbours; a node within rounding of a level may land on either side of it.
    const double low = std::floor(position - 1e-3), high = std::floor(position + 1e-3) + 1.0;
    for (double level = std::max(low, 0.0); level <= std::min(high, last); ++level)
      read[static_cast<std::size_t>(level)] = true;
  }
  std::vector<std::uint32_t> out;
  for (std::uint32_t level = 0; level < levels; ++level)
    if (read[level]) out.push_back(level);
  return out;
}

bool renders_per_pixel(const processor::Film& film) {
  const auto passes = film.stage_passes();
  return std::all_of(passes.begin(), passes.end(),
                     [](const processor::Film::StagePass& p) {
                       // A pass led by a kernel with maps of the whole frame reads around the pixel.
                       return p.pass.fused && !p.pass.filter && !FusedPass::leads(*p.pass.kernels.front());
                     });
}

std::shared_ptr<CLut> render_lattice(const void* command_queue, processor::Film* film, std::uint32_t levels,
                                     std::uint32_t points) {
  const std::vector<std::uint32_t> lattice = resampled_levels(levels, points);
  const std::uint64_t m = lattice.size();
  const std::uint64_t entries = m * m * m;
  if (entries == 0) throw std::invalid_argument("A LUT lattice needs levels and points");

  // Entry a + m b + m^2 c, as in a Hald image; rows hold whole runs of red.
  TextureDesc desc;
  desc.width = m * std::max<std::uint64_t>(kMaxLatticeWidth / m, 1);
  desc.height = (entries + desc.width - 1) / desc.width;
  desc.channels = 4;
  desc.pixel_format = TextureDesc::PixelFormat::float32;
  desc.type = TextureDesc::Type::texture2d;
  desc.mem_flags = TextureDesc::kReadWrite;
  auto& pool = TexturePool::shared();
  const auto identity = pool.texture(command_queue, desc);
  {
    // The identity's colours as the Hald identity holds them.
    const float divisor = static_cast<float>(levels) - 1.0f;
    std::vector<float> value(m);
    for (std::uint64_t a = 0; a < m; ++a) value[a] = static_cast<float>(lattice[a]) / divisor;
    const Mapping map(command_queue, identity, CL_MAP_WRITE_INVALIDATE_REGION);
    parallel_shares(m * m, [&](std::uint64_t first, std::uint64_t end) {
      for (std::uint64_t run = first; run < end; ++run) {
        const std::uint64_t e = run * m;
        float* out = map.texel(e % desc.width, e / desc.width);
        const float green = value[run % m], blue = value[run / m];
        for (std::uint64_t a = 0; a < m; ++a, out += 4) {
          out[0] = value[a];
          out[1] = green;
          out[2] = blue;
          out[3] = 1.0f;
        }
      }
    });
    // The rest of the last row: black.
    for (std::uint64_t e = entries; e < desc.width * desc.height; ++e)
      std::fill_n(map.texel(e % desc.width, e / desc.width), 4, 0.0f);
  }

  std::shared_ptr<TextureHolder> rendered = identity;
  if (film) {
    rendered = pool.texture(command_queue, desc);
    film->set_source(identity);
    film->set_destination(rendered);
    film->process();
    film->set_source(nullptr);
    film->set_destination(nullptr);
  }

  // The cube of all levels, written at the lattice's entries only: the resampling reads no other.
  TextureDesc cube_desc;
  cube_desc.width = cube_desc.height = cube_desc.depth = levels;
  cube_desc.channels = 4;
  cube_desc.pixel_format = TextureDesc::PixelFormat::float32;
  cube_desc.type = TextureDesc::Type::texture3d;
  cube_desc.mem_flags = TextureDesc::kReadWrite;
  auto cube = pool.texture(command_queue, cube_desc);
  {
    const Mapping from(command_queue, rendered, CL_MAP_READ);
    const Mapping to(command_queue, cube, CL_MAP_WRITE_INVALIDATE_REGION);
    parallel_shares(m * m, [&](std::uint64_t first, std::uint64_t end) {
      for (std::uint64_t run = first; run < end; ++run) {
        const std::uint64_t e = run * m;
        const float* in = from.texel(e % desc.width, e / desc.width);
        const std::uint32_t y = lattice[run % m], z = lattice[run / m];
        for (std::uint64_t a = 0; a < m; ++a, in += 4) std::copy(in, in + 4, to.texel(lattice[a], y, z));
      }
    });
  }
  return std::make_shared<TextureLut>(std::move(cube), levels, CLut::Type::lut_3d);
}

}  // namespace lumidrex::cubeforge
