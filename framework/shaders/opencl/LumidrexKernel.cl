// The OpenCL program of Lumidrex: every kernel of the system in one translation unit.
// Flattened at build time (includes inlined with #line markers) and embedded as text.

// Kernel library: common definitions, then one header per group of kernels.
#include "lumidrex/gpu/kernels/lib.h"

// Film kernels: one header per effect under framework/shaders/shared/.
#include "shared/RgbaStream.h"
