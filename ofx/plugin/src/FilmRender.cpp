#include "lumidrex/ofx/plugin/FilmRender.h"

#include "lumidrex/film/processor/Film.h"

namespace lumidrex::ofx {

void render_film(const void* command_queue, const State& state, const std::shared_ptr<TextureHolder>& source,
                 const std::shared_ptr<TextureHolder>& destination) {
  // A new pipeline for every frame: its kernels follow this frame's build flags.
  const auto film = std::make_shared<processor::Film>(command_queue, state, nullptr, nullptr, nullptr, false);
  film->set_source(source);
  film->set_destination(destination);
  film->process();
}

}  // namespace lumidrex::ofx
