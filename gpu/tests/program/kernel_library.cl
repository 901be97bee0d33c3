// The kernel library alone: the system program of the GPU library's own tests and benchmarks.
#include "lumidrex/gpu/kernels/lib.h"
