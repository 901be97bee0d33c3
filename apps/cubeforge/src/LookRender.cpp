#include "LatticeRender.h"
#include "lumidrex/cubeforge/LookExport.h"
#include "lumidrex/film/processor/Film.h"
#include "lumidrex/gpu/CLut.h"
#include "lumidrex/gpu/CLutIdentity.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/gpu/TextureHolder.h"
#include "lumidrex/gpu/TexturePool.h"
#include "lumidrex/state/State.h"

namespace lumidrex::cubeforge {
namespace {

// Every entry of the identity, as a Hald image, through the film (none: the identity).
std::shared_ptr<CLut> render_hald(const void* command_queue, processor::Film* film, std::uint32_t levels) {
  const CLutHaldIdentity source(command_queue, levels, default_wait_until_completed);
  // The pipeline or the pass writes every texel of the result.
  auto result = TexturePool::shared().texture(command_queue, source.get_texture()->get_desc());
  if (film) {
    film->set_source(source.get_texture());
    film->set_destination(result);
    film->process();
    film->set_source(nullptr);
    film->set_destination(nullptr);
    // Waits for the pipeline's last work on the result.
    PassKernel(command_queue, result, result, true).process();
  } else {
    PassKernel(command_queue, source.get_texture(), result, true).process();
  }
  return std::make_shared<TextureLut>(std::move(result), levels, CLut::Type::hald);
}

}  // namespace

std::shared_ptr<CLut> render_look_lut(const void* command_queue, const State& look, std::uint32_t levels,
                                      std::uint32_t points) {
  std::shared_ptr<processor::Film> film;
  if (look.enabled)
    film = std::make_shared<processor::Film>(command_queue, look, nullptr, nullptr, nullptr,
                                             default_wait_until_completed);
  if (points > 0 && (!film || renders_per_pixel(*film)))
    return render_lattice(command_queue, film.get(), levels, points);
  return render_hald(command_queue, film.get(), levels);
}

}  // namespace lumidrex::cubeforge
