// Kernels that only the tests use, embedded into the test program under its own name.
#include "lumidrex/core/kernels/types.h"

// Writes (x, y, z, 1) of the work item into every pixel inside the destination.
__kernel void kernel_test_global_id(__write_only image2d_t destination) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= get_image_width(destination) || gid.y >= get_image_height(destination)) return;
  write_imagef(destination, gid, (float4)((float)gid.x, (float)gid.y, (float)get_global_id(2), 1.0f));
}

// Writes the number of work items of its group into every pixel inside the destination.
__kernel void kernel_test_group_size(__write_only image2d_t destination) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= get_image_width(destination) || gid.y >= get_image_height(destination)) return;
  write_imagef(destination, gid, (float4)((float)(get_local_size(0) * get_local_size(1))));
}

// Fills the destination with one value.
__kernel void kernel_test_fill(__write_only image2d_t destination, float4 value) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= get_image_width(destination) || gid.y >= get_image_height(destination)) return;
  write_imagef(destination, gid, value);
}

// Copies its arguments into out, as the device received them.
__kernel void kernel_test_args(__global float* out, float3 f3, int b, uint3 u3, float16 m, float2 f2, int3 i3,
                               char c, short s, uint2 b2) {
  if (get_global_id(0) != 0 || get_global_id(1) != 0) return;
  out[0] = f3.x;
  out[1] = f3.y;
  out[2] = f3.z;
  out[3] = (float)b;
  out[4] = (float)u3.x;
  out[5] = (float)u3.y;
  out[6] = (float)u3.z;
  const float mm[16] = {m.s0, m.s1, m.s2, m.s3, m.s4, m.s5, m.s6, m.s7,
                        m.s8, m.s9, m.sa, m.sb, m.sc, m.sd, m.se, m.sf};
  for (int i = 0; i < 16; ++i) out[7 + i] = mm[i];
  out[23] = f2.x;
  out[24] = f2.y;
  out[25] = (float)i3.x;
  out[26] = (float)i3.y;
  out[27] = (float)i3.z;
  out[28] = (float)c;
  out[29] = (float)s;
  out[30] = (float)b2.x;
  out[31] = (float)b2.y;
}

// Each pixel takes its left neighbour (the first column keeps its own): run in place without
// a scratch texture, the row smears.
__kernel void kernel_test_shift_right(__read_only image2d_t source, __write_only image2d_t destination) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= get_image_width(destination) || gid.y >= get_image_height(destination)) return;
  const sampler_t s = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;
  write_imagef(destination, gid, read_imagef(source, s, (int2)(max(gid.x - 1, 0), gid.y)));
}

// Adds one to every channel of its own pixel.
__kernel void kernel_test_add_one(__read_only image2d_t source, __write_only image2d_t destination) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= get_image_width(destination) || gid.y >= get_image_height(destination)) return;
  const sampler_t s = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;
  write_imagef(destination, gid, read_imagef(source, s, gid) + (float4)(1.0f));
}

// kernel_test_shift_right on the left half of the destination only; the right half is not written.
__kernel void kernel_test_shift_right_left_half(__read_only image2d_t source, __write_only image2d_t destination) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= get_image_width(destination) / 2 || gid.y >= get_image_height(destination)) return;
  const sampler_t s = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;
  write_imagef(destination, gid, read_imagef(source, s, (int2)(max(gid.x - 1, 0), gid.y)));
}
