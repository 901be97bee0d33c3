#ifndef LUMIDREX_GPU_KERNELS_TRANSFORM_KERNELS_H
#define LUMIDREX_GPU_KERNELS_TRANSFORM_KERNELS_H
// Moves, rotates and scales the source around the frame centre; outside the frame is black.
#ifdef __OPENCL_VERSION__

// Pixel t of the destination: the source moved, turned and scaled, or opaque black outside it.
QVRT_FUNC float4 transformed_color(__read_only image2d_t source, Texel2d t, float scale_x, float scale_y, float x,
                                   float y, float angle) {
  const float4 black = (float4)(0.0f, 0.0f, 0.0f, 1.0f);
  // A picture scaled to nothing (or turned inside out) leaves the frame black.
  if (!(scale_x > 0.0f) || !(scale_y > 0.0f)) return black;
  const float sx = 1.0f / scale_x;
  const float sy = 1.0f / scale_y;
  const float aspect = ((float)t.size.x * scale_x) / ((float)t.size.y * scale_y);

  // An axis of one pixel sits at coordinate 0.
  const float2 coords = get_texel_coords(t);
  const float u = coords.x + x - 0.5f;
  const float v = (coords.y + y - 0.5f) / aspect;
  const float c = cos(angle), s = sin(angle);
  const float2 position = (float2)(sx * (c * u + s * v) + 0.5f, sy * (-s * u + c * v) * aspect + 0.5f);

  // The pixel index, truncated toward zero, must lie in the frame; compared as floats so
  // that far-off positions cannot overflow an int.
  const float2 pixel = position * convert_float2(t.size);
  if (!(pixel.x > -1.0f && pixel.x < (float)t.size.x && pixel.y > -1.0f && pixel.y < (float)t.size.y)) return black;
  return read_image(source, position);
}

__kernel void kernel_transformation(__read_only image2d_t source, __write_only image2d_t destination, float scale_x,
                                    float scale_y, float x, float y, float angle) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  write_image(destination, transformed_color(source, t, scale_x, scale_y, x, y, angle), t.gid);
}

#endif
#endif
