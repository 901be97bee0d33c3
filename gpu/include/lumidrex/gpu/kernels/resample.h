#ifndef LUMIDREX_GPU_KERNELS_RESAMPLE_H
#define LUMIDREX_GPU_KERNELS_RESAMPLE_H
// 2D filters at a position in source pixels. Every filter first shifts by 0.1 pixel.
#ifdef __OPENCL_VERSION__

#define QVRT_SAMPLE_SHIFT 0.1f

QVRT_FUNC float4 tex2D_bilinear(__read_only image2d_t source, float x, float y) {
  x -= QVRT_SAMPLE_SHIFT;
  y -= QVRT_SAMPLE_SHIFT;
  const float u = floor(x), v = floor(y);
  const float px = x - u, py = y - v;
  const int2 p = (int2)((int)u, (int)v);
  const float4 a = read_image(source, p);
  const float4 b = read_image(source, p + (int2)(1, 0));
  const float4 c = read_image(source, p + (int2)(0, 1));
  const float4 d = read_image(source, p + (int2)(1, 1));
  return mix(mix(a, b, px), mix(c, d, px), py);
}

// Uniform cubic B-spline weights.
QVRT_FUNC float bspline_w0(float a) { return (1.0f / 6.0f) * (a * (a * (-a + 3.0f) - 3.0f) + 1.0f); }
QVRT_FUNC float bspline_w1(float a) { return (1.0f / 6.0f) * (a * a * (3.0f * a - 6.0f) + 4.0f); }
QVRT_FUNC float bspline_w2(float a) { return (1.0f / 6.0f) * (a * (a * (-3.0f * a + 3.0f) + 3.0f) + 1.0f); }
QVRT_FUNC float bspline_w3(float a) { return (1.0f / 6.0f) * (a * a * a); }

QVRT_FUNC float4 cubic_filter(float a, float4 p0, float4 p1, float4 p2, float4 p3) {
  return bspline_w0(a) * p0 + bspline_w1(a) * p1 + bspline_w2(a) * p2 + bspline_w3(a) * p3;
}
QVRT_FUNC float cubic_filter(float a, float p0, float p1, float p2, float p3) {
  return bspline_w0(a) * p0 + bspline_w1(a) * p1 + bspline_w2(a) * p2 + bspline_w3(a) * p3;
}

// Texels of the source, some of them held in local memory: a work group reads its part of the
// source once. Texels outside the tile (or with no tile) are read from the image.
typedef struct {
  __local const float4* texels;
  int2 origin;
  int2 size;
} QVRT_Tile;

QVRT_FUNC QVRT_Tile no_tile(void) {
  QVRT_Tile t;
  t.texels = 0;
  t.origin = (int2)(0);
  t.size = (int2)(0);
  return t;
}

QVRT_FUNC float4 tile_texel(QVRT_Tile tile, __read_only image2d_t source, int2 p) {
  const int2 q = p - tile.origin;
  if (q.x >= 0 && q.y >= 0 && q.x < tile.size.x && q.y < tile.size.y) return tile.texels[q.y * tile.size.x + q.x];
  return read_image(source, p);
}

QVRT_FUNC float4 tex2D_bicubic_tiled(__read_only image2d_t source, QVRT_Tile tile, float x, float y) {
  x -= QVRT_SAMPLE_SHIFT;
  y -= QVRT_SAMPLE_SHIFT;
  const float px = floor(x), py = floor(y);
  const float fx = x - px, fy = y - py;
  const int2 p = (int2)((int)px, (int)py);
  float4 rows[4];
  for (int j = -1; j <= 2; ++j) {
    rows[j + 1] = cubic_filter(fx, tile_texel(tile, source, p + (int2)(-1, j)), tile_texel(tile, source, p + (int2)(0, j)),
                               tile_texel(tile, source, p + (int2)(1, j)), tile_texel(tile, source, p + (int2)(2, j)));
  }
  return cubic_filter(fy, rows[0], rows[1], rows[2], rows[3]);
}
QVRT_FUNC float4 tex2D_bicubic(__read_only image2d_t source, float x, float y) {
  return tex2D_bicubic_tiled(source, no_tile(), x, y);
}

QVRT_FUNC float4 tex2D_smooth_bicubic(__read_only image2d_t source, float x, float y) {
  x -= QVRT_SAMPLE_SHIFT;
  y -= QVRT_SAMPLE_SHIFT;
  const float px = floor(x), py = floor(y);
  const float fx = x - px, fy = y - py;
  const float2 scale = (float2)(1.0f / (float)max(get_image_width(source) - 1, 1),
                                1.0f / (float)max(get_image_height(source) - 1, 1));
  float4 rows[4];
  for (int j = -1; j <= 2; ++j) {
    float4 s[4];
    for (int i = -1; i <= 2; ++i) s[i + 1] = read_image(source, ((float2)(px, py) + (float2)(i, j)) * scale);
    rows[j + 1] = cubic_filter(fx, s[0], s[1], s[2], s[3]);
  }
  return cubic_filter(fy, rows[0], rows[1], rows[2], rows[3]);
}

// Mean of the 3x3 neighbourhood in red, green and blue; alpha is 1.
QVRT_FUNC float4 tex2D_box_average_tiled(__read_only image2d_t source, QVRT_Tile tile, float x, float y) {
  x -= QVRT_SAMPLE_SHIFT;
  y -= QVRT_SAMPLE_SHIFT;
  const int2 p = (int2)((int)floor(x), (int)floor(y));
  float3 sum = (float3)(0.0f);
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) sum += tile_texel(tile, source, p + (int2)(i, j)).xyz;
  return (float4)(sum * (1.0f / 9.0f), 1.0f);
}
QVRT_FUNC float4 tex2D_box_average(__read_only image2d_t source, float x, float y) {
  return tex2D_box_average_tiled(source, no_tile(), x, y);
}

// Position in source pixels of a destination pixel: first and last pixels meet.
QVRT_FUNC float2 source_position(int2 source_size, int2 destination_size, int2 gid) {
  return get_texel_coords(make_texel2d(gid, destination_size)) * convert_float2(source_size - (int2)(1));
}

// The source pixel itself when the sizes match, else FILTER at the scaled position.
#define QVRT_SAMPLED_COLOR(NAME, FILTER)                                                       \
  QVRT_FUNC float4 NAME(__read_only image2d_t source, int2 destination_size, int2 gid) {       \
    const int2 size = image_size(source);                                                     \
    if (size.x == destination_size.x && size.y == destination_size.y) return read_image(source, gid); \
    const float2 p = source_position(size, destination_size, gid);                            \
    return FILTER(source, p.x, p.y);                                                          \
  }

QVRT_SAMPLED_COLOR(sampled_color, tex2D_bilinear)
QVRT_SAMPLED_COLOR(bicubic_sampled_color, tex2D_bicubic)
QVRT_SAMPLED_COLOR(smooth_bicubic_sampled_color, tex2D_smooth_bicubic)
QVRT_SAMPLED_COLOR(box_average_sampled_color, tex2D_box_average)
#undef QVRT_SAMPLED_COLOR

// Texel gid of a buffer of floats (one channel) or float4s; 0 outside (only the linear index
// is checked). channel_texel clamps to the edge, as the image filters' nearest sampler does.
#define QVRT_CHANNEL_READERS(T)                                                                            \
  QVRT_FUNC T read_channel(__global const T* buffer, int2 size, int2 gid) {                               \
    const long index = (long)gid.y * size.x + gid.x;                                                      \
    if (index < 0 || index >= (long)size.x * size.y) return (T)(0.0f);                                    \
    return buffer[index];                                                                                 \
  }                                                                                                       \
  QVRT_FUNC T channel_texel(__global const T* buffer, int2 size, int2 gid) {                              \
    return read_channel(buffer, size, clamp(gid, (int2)(0), size - (int2)(1)));                           \
  }                                                                                                       \
  QVRT_FUNC T channel_bicubic(__global const T* buffer, int2 size, float x, float y) {                    \
    x -= QVRT_SAMPLE_SHIFT;                                                                               \
    y -= QVRT_SAMPLE_SHIFT;                                                                               \
    const float px = floor(x), py = floor(y);                                                             \
    const float fx = x - px, fy = y - py;                                                                 \
    const int2 p = (int2)((int)px, (int)py);                                                              \
    T rows[4];                                                                                            \
    for (int j = -1; j <= 2; ++j) {                                                                       \
      rows[j + 1] = cubic_filter(fx, channel_texel(buffer, size, p + (int2)(-1, j)),                      \
                                 channel_texel(buffer, size, p + (int2)(0, j)),                           \
                                 channel_texel(buffer, size, p + (int2)(1, j)),                           \
                                 channel_texel(buffer, size, p + (int2)(2, j)));                          \
    }                                                                                                     \
    return cubic_filter(fy, rows[0], rows[1], rows[2], rows[3]);                                          \
  }

QVRT_CHANNEL_READERS(float)
QVRT_CHANNEL_READERS(float4)
#undef QVRT_CHANNEL_READERS

#endif
#endif
