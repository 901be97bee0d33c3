#ifndef LUMIDREX_GPU_KERNELS_RESAMPLE_H
#define LUMIDREX_GPU_KERNELS_RESAMPLE_H
// 2D filters at a position in source pixels. Every filter first shifts by 0.1 pixel.
#ifdef __OPENCL_VERSION__

#define QVRT_SAMPLE_SHIFT 0.1f

// The bilinear filter over texels that TEXEL(p) reads (clamped to the edges).
#define QVRT_BILINEAR_BODY(T, TEXEL)                  \
  x -= QVRT_SAMPLE_SHIFT;                             \
  y -= QVRT_SAMPLE_SHIFT;                             \
  const float u = floor(x), v = floor(y);             \
  const float px = x - u, py = y - v;                 \
  const int2 p = (int2)((int)u, (int)v);              \
  const T a = TEXEL(p);                               \
  const T b = TEXEL(p + (int2)(1, 0));                \
  const T c = TEXEL(p + (int2)(0, 1));                \
  const T d = TEXEL(p + (int2)(1, 1));                \
  return mix(mix(a, b, px), mix(c, d, px), py);

#define QVRT_IMAGE_TEXEL(p) read_image(source, p)
QVRT_FUNC float4 tex2D_bilinear(__read_only image2d_t source, float x, float y) {
  QVRT_BILINEAR_BODY(float4, QVRT_IMAGE_TEXEL)
}
#undef QVRT_IMAGE_TEXEL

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

// Position in source pixels of a destination pixel: first and last pixels meet.
QVRT_FUNC float2 source_position(int2 source_size, int2 destination_size, int2 gid) {
  return get_texel_coords(make_texel2d(gid, destination_size)) * convert_float2(source_size - (int2)(1));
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

#define QVRT_TILE_TEXEL(p) tile_texel(tile, source, p)
QVRT_FUNC float4 tex2D_bilinear_tiled(__read_only image2d_t source, QVRT_Tile tile, float x, float y) {
  QVRT_BILINEAR_BODY(float4, QVRT_TILE_TEXEL)
}
#undef QVRT_TILE_TEXEL

// The group's part of the source, from its texel `origin` on (tile_w x tile_h texels, clamped
// to the source's edges), read once by all items of the group into `texels`.
QVRT_FUNC QVRT_Tile load_tile(__read_only image2d_t source, __local float4* texels, int2 origin, int tile_w,
                              int tile_h) {
  QVRT_Tile t;
  t.texels = texels;
  t.origin = origin;
  t.size = (int2)(tile_w, tile_h);
  const int items = get_local_size(0) * get_local_size(1);
  for (int i = get_local_id(1) * get_local_size(0) + get_local_id(0); i < tile_w * tile_h; i += items)
    texels[i] = read_image(source, origin + (int2)(i % tile_w, i / tile_w));
  barrier(CLK_LOCAL_MEM_FENCE);
  return t;
}

// The texel from which a group's filters at positions source_position(first item) on read,
// minus `reach` texels.
QVRT_FUNC int2 tile_origin(int2 source_size, int2 destination_size, int reach) {
  const int2 first = (int2)(get_group_id(0) * get_local_size(0), get_group_id(1) * get_local_size(1));
  const float2 p0 = source_position(source_size, destination_size, first) - (float2)(QVRT_SAMPLE_SHIFT);
  return (int2)((int)floor(p0.x), (int)floor(p0.y)) - (int2)(reach);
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
  }                                                                                                       \
  QVRT_FUNC T channel_bilinear(__global const T* buffer, int2 size, float x, float y) {                   \
    QVRT_BILINEAR_BODY(T, QVRT_BUFFER_TEXEL)                                                              \
  }                                                                                                       \
  /* The sampled_color rule on a buffer of `size`, for a destination of destination_size. */             \
  QVRT_FUNC T channel_sampled(__global const T* buffer, int2 size, int2 destination_size, int2 gid) {     \
    if (size.x == destination_size.x && size.y == destination_size.y)                                     \
      return buffer[(long)gid.y * size.x + gid.x];                                                        \
    const float2 p = source_position(size, destination_size, gid);                                        \
    return channel_bilinear(buffer, size, p.x, p.y);                                                      \
  }

#define QVRT_BUFFER_TEXEL(p) channel_texel(buffer, size, p)
QVRT_CHANNEL_READERS(float)
QVRT_CHANNEL_READERS(float4)
#undef QVRT_CHANNEL_READERS
#undef QVRT_BUFFER_TEXEL

// The sampled_color rule on float4 buffers of `size` for QVRT_TEXELS pixels of row y of a frame
// of frame_size from x0 on (n of them in the frame; the last one repeats), at the positions of a
// table (frame_size.x x positions, then frame_size.y y positions, in buffer texels): the
// bilinear filter's texels and weights, worked out once for every buffer of that size.
typedef struct {
  int same;  // the buffer has the frame's size: each pixel's own texel
  long row0, row1;
  int u0[QVRT_TEXELS], u1[QVRT_TEXELS];
  float fx[QVRT_TEXELS], fy;
} QVRT_RowSampler;

// With `resample` set, the resampling kernels' rule: the filter at equal sizes too.
QVRT_FUNC QVRT_RowSampler row_sampler_of(int2 size, int2 frame_size, __global const float* positions, int x0, int y,
                                         int n, bool resample) {
  QVRT_RowSampler s;
  s.same = !resample && size.x == frame_size.x && size.y == frame_size.y;
  if (s.same) {
    s.row0 = s.row1 = (long)y * size.x;
    for (int i = 0; i < QVRT_TEXELS; ++i) s.u0[i] = s.u1[i] = x0 + min(i, n - 1);
    return s;
  }
  const float py = positions[frame_size.x + y] - QVRT_SAMPLE_SHIFT;
  const float v = floor(py);
  s.fy = py - v;
  s.row0 = (long)clamp((int)v, 0, size.y - 1) * size.x;
  s.row1 = (long)clamp((int)v + 1, 0, size.y - 1) * size.x;
  for (int i = 0; i < QVRT_TEXELS; ++i) {
    const float px = positions[x0 + min(i, n - 1)] - QVRT_SAMPLE_SHIFT;
    const float u = floor(px);
    s.fx[i] = px - u;
    s.u0[i] = clamp((int)u, 0, size.x - 1);
    s.u1[i] = clamp((int)u + 1, 0, size.x - 1);
  }
  return s;
}

QVRT_FUNC QVRT_RowSampler row_sampler(int2 size, int2 frame_size, __global const float* positions, int x0, int y,
                                      int n) {
  return row_sampler_of(size, frame_size, positions, x0, y, n, false);
}

// Pixel i of the sampler's run from `buffer`.
QVRT_FUNC float4 row_sample(__global const float4* buffer, const QVRT_RowSampler* s, int i) {
  if (s->same) return buffer[s->row0 + s->u0[i]];
  const float4 a = buffer[s->row0 + s->u0[i]], b = buffer[s->row0 + s->u1[i]];
  const float4 c = buffer[s->row1 + s->u0[i]], d = buffer[s->row1 + s->u1[i]];
  return mix(mix(a, b, s->fx[i]), mix(c, d, s->fx[i]), s->fy);
}

#endif
#endif
