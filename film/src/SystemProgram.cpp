// Hands the film program, which this module's build embeds, to the GPU library at start-up.

#include "lumidrex/gpu/opencl/Program.h"

LUMIDREX_HAND_OVER_EMBEDDED_PROGRAM(LumidrexKernel_cl, lumidrex_film_program)
