// Reference launch of the light-effect benchmarks: the frame copy unit F (kernel_copy_float4,
// shared with the GPU library's benchmarks).
#include "bench_kernels.cl"
