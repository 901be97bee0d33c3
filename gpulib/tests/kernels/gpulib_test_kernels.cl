// Kernels that only the tests use, embedded into the test program under its own name.
#include "lumidrex/gpu/kernels/types.h"

// Writes (x, y, z, 1) of the work item into every pixel inside the destination.
__kernel void kernel_test_global_id(__write_only image2d_t destination) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= get_image_width(destination) || gid.y >= get_image_height(destination)) return;
  write_imagef(destination, gid, (float4)((float)gid.x, (float)gid.y, (float)get_global_id(2), 1.0f));
}
