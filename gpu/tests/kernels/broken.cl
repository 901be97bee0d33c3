// A program that does not compile.
__kernel void kernel_broken(__global float* out) { out[0] = undefined_name; }
