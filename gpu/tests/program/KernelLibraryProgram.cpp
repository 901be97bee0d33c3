// Hands the kernel library, embedded as a program of its own, to the GPU library at start-up.

#include "lumidrex/gpu/opencl/Program.h"

LUMIDREX_HAND_OVER_EMBEDDED_PROGRAM(tests_kernel_library_cl, lumidrex_kernel_library_program)
