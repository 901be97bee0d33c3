// Perspective warp: each destination pixel reads the source where the warp matrix sends it;
// outside the source, opaque black.

__kernel void kernel_warp(__read_only image2d_t source, __write_only image2d_t destination,
                          __global const float* warp_array) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  QVRT_WarpMatrix warp;
  for (int i = 0; i < 9; ++i) warp.m[i] = warp_array[i];
  const float2 size = convert_float2(t.size);
  const float2 uv = warp_coords(warp, (float2)((float)t.gid.x / size.x, 1.0f - (float)t.gid.y / size.y));
  const float2 position = uv * size;
  float4 color = (float4)(0.0f, 0.0f, 0.0f, 1.0f);
  // Compared as floats, so far-off positions cannot overflow an int.
  if (position.x >= 0.0f && position.x < size.x && position.y >= 0.0f && position.y < size.y)
    color = sampled_color(source, t.size, convert_int2(position));
  write_image(destination, color, t.gid);
}
