// Hands the kernel library, embedded as a program of its own, to the GPU library at start-up.

#include <cstdint>
#include <string_view>

#include "lumidrex/gpu/opencl/Program.h"

extern "C" {
extern const char tests_kernel_library_cl[];
extern const std::uint32_t tests_kernel_library_cl_len;

// Named by the target's link options, so that every binary linking the target keeps this object.
void lumidrex_kernel_library_program() {}
}

namespace {

const bool handed_over = [] {
  lumidrex::opencl::set_embedded_program_source(std::string_view(tests_kernel_library_cl, tests_kernel_library_cl_len));
  return true;
}();

}  // namespace
