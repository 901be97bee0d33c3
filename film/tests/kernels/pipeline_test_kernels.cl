// Kernels of the filter-chain tests, embedded into the test program under its own name.

// The chain's copy in this program: copies (nearest, resampling to the destination's size)
// and adds one to alpha, so a result tells how many copies it went through.
__kernel void kernel_lumidrex_pass(__read_only image2d_t source, __write_only image2d_t destination) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  const int2 size = get_image_dim(destination);
  if (gid.x >= size.x || gid.y >= size.y) return;
  const sampler_t s = CLK_NORMALIZED_COORDS_TRUE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;
  const float2 at = ((float2)(gid.x, gid.y) + 0.5f) / (float2)(size.x, size.y);
  float4 c = read_imagef(source, s, at);
  c.w += 1.0f;
  write_imagef(destination, gid, c);
}

// Appends a digit to red (red * 10 + digit): the order in which stamps ran can be read back.
__kernel void kernel_test_stamp(__read_only image2d_t source, __write_only image2d_t destination, float digit) {
  const int2 gid = (int2)(get_global_id(0), get_global_id(1));
  if (gid.x >= get_image_width(destination) || gid.y >= get_image_height(destination)) return;
  const sampler_t s = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;
  float4 c = read_imagef(source, s, gid);
  c.x = c.x * 10.0f + digit;
  write_imagef(destination, gid, c);
}
