#include "lumidrex/ofx/plugin/FilmRender.h"

#include "lumidrex/gpu/Kernel.h"

namespace lumidrex::ofx {

void render_film(const void* command_queue, const State&, const std::shared_ptr<TextureHolder>& source,
                 const std::shared_ptr<TextureHolder>& destination) {
  // A pass copy until the film pipeline joins the build; then, for every frame:
  //   auto film = std::make_shared<processor::Film>(command_queue, state, nullptr, nullptr, nullptr, false, "");
  //   film->set_source(source); film->set_destination(destination); film->process();
  PassKernel(command_queue, source, destination, false, "").process();
}

}  // namespace lumidrex::ofx
