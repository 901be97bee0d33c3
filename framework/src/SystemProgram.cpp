// Hands the film program, which this module's build embeds, to the GPU library at start-up.

#include <cstdint>
#include <string_view>

#include "lumidrex/gpu/opencl/Program.h"

extern "C" {
extern const char LumidrexKernel_cl[];
extern const std::uint32_t LumidrexKernel_cl_len;

// Named by the module's link options, so that every binary linking the module keeps this object.
void lumidrex_film_program() {}
}

namespace {

const bool handed_over = [] {
  lumidrex::opencl::set_embedded_program_source(std::string_view(LumidrexKernel_cl, LumidrexKernel_cl_len));
  return true;
}();

}  // namespace
