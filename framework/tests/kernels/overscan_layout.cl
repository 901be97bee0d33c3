// Kernels that only the tests use, embedded into the test program under their own name.
#include "shared/OverscanParams.h"

// The record's size and every field as the device reads them, in declaration order.
__kernel void kernel_test_overscan_params(__global const overscan_params_t* params, __global float* out) {
  if (get_global_id(0) != 0) return;
  const gate_t g = params->gate;
  const perforation_t p = params->perforation;
  const float fields[18] = {(float)sizeof(overscan_params_t),
                            g.l_offset.x, g.l_offset.y, g.r_offset.x, g.r_offset.y,
                            g.t_offset.x, g.t_offset.y, g.b_offset.x, g.b_offset.y,
                            p.l_offset.x, p.l_offset.y, p.r_offset.x, p.r_offset.y,
                            p.left_opacity, p.right_opacity, p.exposure, p.pad, params->opacity};
  for (int i = 0; i < 18; ++i) out[i] = fields[i];
}
