#include "lumidrex/cubeforge/LookExport.h"

#include "lumidrex/gpu/CLutIdentity.h"
#include "lumidrex/gpu/Command.h"
#include "lumidrex/gpu/Kernel.h"
#include "lumidrex/state/State.h"

namespace lumidrex::cubeforge {

std::shared_ptr<CLut> render_look_lut(const void* command_queue, const State& look, std::uint32_t levels) {
  const auto source = std::make_shared<CLutHaldIdentity>(command_queue, levels, default_wait_until_completed);
  auto result = std::make_shared<CLutHaldIdentity>(command_queue, levels, default_wait_until_completed);
  // The film pipeline is not part of the build yet: until it is, every look renders as the
  // identity, as a disabled look does.
  (void)look;
  PassKernel(command_queue, source->get_texture(), result->get_texture(), true).process();
  return result;
}

}  // namespace lumidrex::cubeforge
