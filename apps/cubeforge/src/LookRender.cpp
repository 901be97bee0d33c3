#include "lumidrex/cubeforge/LookExport.h"

#include "lumidrex/film/processor/Film.h"
#include "lumidrex/gpu/CLutIdentity.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/state/State.h"

namespace lumidrex::cubeforge {

std::shared_ptr<CLut> render_look_lut(const void* command_queue, const State& look, std::uint32_t levels) {
  const auto source = std::make_shared<CLutHaldIdentity>(command_queue, levels, default_wait_until_completed);
  auto result = std::make_shared<CLutHaldIdentity>(command_queue, levels, default_wait_until_completed);
  if (look.enabled) {
    {
      const auto film =
          std::make_shared<processor::Film>(command_queue, look, nullptr, nullptr, nullptr, default_wait_until_completed);
      film->set_source(source->get_texture());
      film->set_destination(result->get_texture());
      film->process();
    }
    // Waits for the pipeline's last work on the result.
    PassKernel(command_queue, result->get_texture(), result->get_texture(), true).process();
  } else {
    PassKernel(command_queue, source->get_texture(), result->get_texture(), true).process();
  }
  return result;
}

}  // namespace lumidrex::cubeforge
