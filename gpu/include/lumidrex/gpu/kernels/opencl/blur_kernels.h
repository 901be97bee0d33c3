#ifndef LUMIDREX_GPU_KERNELS_OPENCL_BLUR_KERNELS_H
#define LUMIDREX_GPU_KERNELS_OPENCL_BLUR_KERNELS_H
// The passes of the fast blur: every weight stands for a pair of bilinear samples, one on each side.
#include "../resample.h"
#ifdef __OPENCL_VERSION__

// A coordinate that leaves the image falls back to the centre's.
QVRT_FUNC float convolve2_axis(float p, float centre, float last) { return (p < 0.0f || p > last) ? centre : p; }

// Samples are bilinear at positions shifted by 0.1 pixel on both axes, as every filter here
// shifts, so the pass along one axis also mixes two neighbours on the other with fixed
// fractions. That mix is done once per texel: the input mixes rows y - 1 and y, the
// horizontal pass mixes columns x - 1 and x of its results; each pass then reads one texel
// per tap. Away from the edges the sample pairs are one convolution with integer taps (their
// bilinear weights added up); near the edges each pair is sampled. Values between the passes
// are rounded to half float (the work texture format) and kept as floats. Rows of a work
// group share their neighbour through local memory.

// Lower texel and fraction of position p after the shift.
QVRT_FUNC float shifted_lower(float p, int* lower) {
  const float v = p - QVRT_SAMPLE_SHIFT;
  const float f = floor(v);
  *lower = (int)f;
  return v - f;
}

// Texel gid of the pass input at the work size: 0, the source itself (clamped to its edges);
// 1, the source as a pass copies it to a smaller size; 2, as the bilinear resample does.
// Modes 1 and 2 are a reduced copy, held in the half-float work format.
QVRT_FUNC float4 fast_blur_source(__read_only image2d_t source, int2 size, int2 gid, int mode) {
  if (mode == 0) return read_image(source, gid);
  if (mode == 1) return half_rounded(sampled_color(source, size, gid));
  const float2 p = source_position(image_size(source), size, gid);
  return half_rounded(tex2D_bilinear(source, p.x, p.y));
}

// The same from a float4 buffer of source_size.
QVRT_FUNC float4 fast_blur_buffer_source(__global const float4* source, int2 source_size, int2 size, int2 gid,
                                         int mode) {
  if (mode == 0) return channel_texel(source, source_size, gid);
  if (mode == 1) return half_rounded(channel_sampled(source, source_size, size, gid));
  const float2 p = source_position(source_size, size, gid);
  return half_rounded(channel_bilinear(source, source_size, p.x, p.y));
}

// The weight of row y in the mix of rows y - 1 and y that the vertical shift makes.
QVRT_FUNC float fast_blur_row_mix(int y) {
  int lower;
  return shifted_lower((float)y, &lower);  // lower is y - 1
}

// The pass input with rows y - 1 and y mixed, QVRT_TEXELS texels of a row per item; SOURCE(gid)
// is the input texel. `rows`: (local height + 1) x (local width x QVRT_TEXELS).
#define QVRT_FAST_BLUR_INPUT_BODY(SOURCE)                                                             \
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);                                \
  const int lx = get_local_id(0) * QVRT_TEXELS, ly = get_local_id(1), lw = get_local_size(0) * QVRT_TEXELS; \
  const int n = y < h ? clamp(w - x0, 0, QVRT_TEXELS) : 0;                                             \
  for (int i = 0; i < n; ++i) {                                                                       \
    rows[(ly + 1) * lw + lx + i] = SOURCE((int2)(x0 + i, y));                                         \
    if (ly == 0) rows[lx + i] = SOURCE((int2)(x0 + i, max(y - 1, 0)));                                \
  }                                                                                                   \
  barrier(CLK_LOCAL_MEM_FENCE);                                                                       \
  const float fy = fast_blur_row_mix(y);                                                              \
  for (int i = 0; i < n; ++i)                                                                         \
    mixed[(long)y * w + x0 + i] = mix(rows[ly * lw + lx + i], rows[(ly + 1) * lw + lx + i], fy);

#define QVRT_IMAGE_SOURCE(gid) fast_blur_source(source, (int2)(w, h), gid, mode)
__kernel void kernel_fast_blur_input(__read_only image2d_t source, __global float4* mixed, int w, int h, int mode,
                                     __local float4* rows) {
  QVRT_FAST_BLUR_INPUT_BODY(QVRT_IMAGE_SOURCE)
}
#undef QVRT_IMAGE_SOURCE

#define QVRT_BUFFER_SOURCE(gid) fast_blur_buffer_source(source, (int2)(sw, sh), (int2)(w, h), gid, mode)
__kernel void kernel_fast_blur_input_buffer(__global const float4* source, int sw, int sh, __global float4* mixed,
                                            int w, int h, int mode, __local float4* rows) {
  QVRT_FAST_BLUR_INPUT_BODY(QVRT_BUFFER_SOURCE)
}
#undef QVRT_BUFFER_SOURCE

// Texel i of a pass input row: the mixed row itself, or, with `above` (row y - 1 of an unmixed
// input) set, the mix of above and row by fy that the input pass would have written.
QVRT_FUNC float4 row_texel(__global const float4* row, __global const float4* above, float fy, int i) {
  return above ? mix(above[i], row[i], fy) : row[i];
}

QVRT_FUNC float4 row_sample(__global const float4* row, __global const float4* above, float fy, int n, float p) {
  int i;
  const float t = shifted_lower(p, &i);
  return mix(row_texel(row, above, fy, clamp(i, 0, n - 1)), row_texel(row, above, fy, clamp(i + 1, 0, n - 1)), t);
}

// The convolution covers the taps and every pair sample lies inside the line.
QVRT_FUNC bool fast_blur_inside(int p, int n, float reach, int first, int count) {
  return p + first >= 0 && p + first + count <= n && (float)p - reach >= 0.0f && (float)p + reach <= (float)(n - 1);
}

#define QVRT_FAST_BLUR_TAPS                                                                            \
  __global const float *weights, __global const float *offsets, int samples, __global const float *taps, \
      int first, int count, float reach
#define QVRT_FAST_BLUR_TAP_NAMES weights, offsets, samples, taps, first, count, reach

// The horizontal pass at x of one row (not rounded).
QVRT_FUNC float4 fast_blur_row(__global const float4* row, __global const float4* above, float fy, int w, int x,
                               QVRT_FAST_BLUR_TAPS) {
  float4 result = (float4)(0.0f);
  if (fast_blur_inside(x, w, reach, first, count)) {
    for (int k = 0; k < count; ++k) result += taps[k] * row_texel(row, above, fy, x + first + k);
    return result;
  }
  const float centre = (float)x, last = (float)(w - 1);
  for (int i = 0; i < samples; ++i) {
    const float d = offsets[i];
    const float4 a = row_sample(row, above, fy, w, convolve2_axis(centre + d, centre, last));
    const float4 b = row_sample(row, above, fy, w, convolve2_axis(centre - d, centre, last));
    result += weights[i] * (a + b);
  }
  return result;
}

// Horizontal pass (rounded to half), then columns x - 1 and x mixed; QVRT_TEXELS texels of a
// row per item. The input is the mixed rows of the input pass, or, with `unmixed` set, a frame
// whose rows y - 1 and y are mixed here (the same values). `line`: local height x (local width
// x QVRT_TEXELS + 1).
__kernel void kernel_fast_blur_rows(__global const float4* mixed, __global float4* out, int w, int h,
                                    QVRT_FAST_BLUR_TAPS, __local float4* line, int unmixed) {
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  const int lx = get_local_id(0) * QVRT_TEXELS, ly = get_local_id(1), lw = get_local_size(0) * QVRT_TEXELS;
  __local float4* own = line + ly * (lw + 1) + 1;  // own[-1] is the column left of the group
  const int n = y < h ? clamp(w - x0, 0, QVRT_TEXELS) : 0;
  __global const float4* row = mixed + (long)y * w;
  __global const float4* above = unmixed != 0 ? mixed + (long)max(y - 1, 0) * w : 0;
  const float fy = fast_blur_row_mix(y);
  if (n == QVRT_TEXELS && fast_blur_inside(x0, w, reach, first, count) &&
      fast_blur_inside(x0 + QVRT_TEXELS - 1, w, reach, first, count)) {
    __global const float4* p = row + x0 + first;
    float16 result = (float16)(0.0f);
    if (above) {
      __global const float4* q = above + x0 + first;
      for (int k = 0; k < count; ++k) result += taps[k] * mix(load_texels(q + k), load_texels(p + k), fy);
    } else {
      for (int k = 0; k < count; ++k) result += taps[k] * load_texels(p + k);
    }
    float4 r[QVRT_TEXELS];
    texels_of(result, r);
    for (int i = 0; i < QVRT_TEXELS; ++i) own[lx + i] = half_rounded(r[i]);
  } else {
    for (int i = 0; i < n; ++i)
      own[lx + i] = half_rounded(fast_blur_row(row, above, fy, w, x0 + i, QVRT_FAST_BLUR_TAP_NAMES));
  }
  if (lx == 0 && n > 0)
    own[-1] = half_rounded(fast_blur_row(row, above, fy, w, max(x0 - 1, 0), QVRT_FAST_BLUR_TAP_NAMES));
  barrier(CLK_LOCAL_MEM_FENCE);
  for (int i = 0; i < n; ++i) {
    int left;
    const float fx = shifted_lower((float)(x0 + i), &left);  // left is x - 1, clamped to 0 at the edge
    out[(long)y * w + x0 + i] = mix(own[lx + i - 1], own[lx + i], fx);
  }
}

// Vertical pass of the column-mixed line at (x, y).
QVRT_FUNC float4 fast_blur_column(__global const float4* line, int w, int h, int x, int y, QVRT_FAST_BLUR_TAPS) {
  float4 result = (float4)(0.0f);
  if (fast_blur_inside(y, h, reach, first, count)) {
    __global const float4* p = line + (long)(y + first) * w + x;
    for (int k = 0; k < count; ++k, p += w) result += taps[k] * *p;
    return result;
  }
  const float centre = (float)y, last = (float)(h - 1);
  for (int i = 0; i < samples; ++i) {
    const float d = offsets[i];
    float4 pair = (float4)(0.0f);
    for (int side = 0; side < 2; ++side) {
      int j;
      const float t = shifted_lower(convolve2_axis(side == 0 ? centre + d : centre - d, centre, last), &j);
      pair += mix(line[(long)clamp(j, 0, h - 1) * w + x], line[(long)clamp(j + 1, 0, h - 1) * w + x], t);
    }
    result += weights[i] * pair;
  }
  return result;
}

// The vertical pass of QVRT_TEXELS texels of row y from x0 on into r; returns how many lie in
// the image.
QVRT_FUNC int fast_blur_columns4(__global const float4* line, int w, int h, int x0, int y, QVRT_FAST_BLUR_TAPS,
                                 float4* r) {
  if (x0 >= w || y >= h) return 0;
  const int n = min(w - x0, QVRT_TEXELS);
  if (n == QVRT_TEXELS && fast_blur_inside(y, h, reach, first, count)) {
    __global const float4* p = line + (long)(y + first) * w + x0;
    float16 result = (float16)(0.0f);
    for (int k = 0; k < count; ++k, p += w) result += taps[k] * load_texels(p);
    texels_of(result, r);
    return n;
  }
  for (int i = 0; i < n; ++i) r[i] = fast_blur_column(line, w, h, x0 + i, y, QVRT_FAST_BLUR_TAP_NAMES);
  return n;
}

__kernel void kernel_fast_blur_columns(__global const float4* line, __write_only image2d_t destination, int w, int h,
                                       QVRT_FAST_BLUR_TAPS) {
  float4 r[QVRT_TEXELS];
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  const int n = fast_blur_columns4(line, w, h, x0, y, QVRT_FAST_BLUR_TAP_NAMES, r);
  for (int i = 0; i < n; ++i) write_image(destination, r[i], (int2)(x0 + i, y));
}

// The vertical pass into a buffer, rounded to half with `round` set (a reduced result for the
// output pass, or a half-float work texture's values).
__kernel void kernel_fast_blur_columns_buffer(__global const float4* line, __global float4* out, int w, int h,
                                              QVRT_FAST_BLUR_TAPS, int round) {
  float4 r[QVRT_TEXELS];
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  const int n = fast_blur_columns4(line, w, h, x0, y, QVRT_FAST_BLUR_TAP_NAMES, r);
  for (int i = 0; i < n; ++i) out[(long)y * w + x0 + i] = round != 0 ? half_rounded(r[i]) : r[i];
}

// The reduced result (w x h) at pixel gid of a destination of `size`, by the bilinear filter.
QVRT_FUNC float4 fast_blur_upsampled(__global const float4* reduced, int w, int h, int2 size, int2 gid) {
  const float2 p = source_position((int2)(w, h), size, gid);
  int u, v;
  const float px = shifted_lower(p.x, &u), py = shifted_lower(p.y, &v);
  const int u0 = clamp(u, 0, w - 1), u1 = clamp(u + 1, 0, w - 1);
  const long v0 = (long)clamp(v, 0, h - 1) * w, v1 = (long)clamp(v + 1, 0, h - 1) * w;
  const float4 a = reduced[v0 + u0], b = reduced[v0 + u1];
  const float4 c = reduced[v1 + u0], d = reduced[v1 + u1];
  return mix(mix(a, b, px), mix(c, d, px), py);
}

// The reduced result brought to the destination's size by the bilinear filter.
__kernel void kernel_fast_blur_output(__global const float4* reduced, int w, int h,
                                      __write_only image2d_t destination) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  write_image(destination, fast_blur_upsampled(reduced, w, h, t.size, t.gid), t.gid);
}

// ---- a fast blur's result where a consumer kernel reads it ----
// mode 0: the blur's input itself (radius 0: the blur is a copy); 1: the column pass of the
// line `data` (the result at full size); 2: the reduced result `data` brought up to size.
// data_w x data_h is the size of `data`; w x h the frame's.
#define QVRT_BLUR_RESULT \
  int blur_mode, __global const float4 *blur_data, int data_w, int data_h, QVRT_FAST_BLUR_TAPS
#define QVRT_BLUR_RESULT_NAMES blur_mode, blur_data, data_w, data_h, QVRT_FAST_BLUR_TAP_NAMES

// The result at QVRT_TEXELS texels of row y from x0 on into r; returns how many lie in the frame.
QVRT_FUNC int fast_blur_result4(int w, int h, int x0, int y, QVRT_BLUR_RESULT, float4* r) {
  if (x0 >= w || y >= h) return 0;
  const int n = min(w - x0, QVRT_TEXELS);
  if (blur_mode == 1) return fast_blur_columns4(blur_data, w, h, x0, y, QVRT_FAST_BLUR_TAP_NAMES, r);
  for (int i = 0; i < n; ++i)
    r[i] = blur_mode == 0 ? blur_data[(long)y * w + x0 + i]
                          : fast_blur_upsampled(blur_data, data_w, data_h, (int2)(w, h), (int2)(x0 + i, y));
  return n;
}

// The luma of the result into a buffer of w x h floats (of the result rounded to half with
// `round` set).
__kernel void kernel_fast_blur_luma_buffer(QVRT_BLUR_RESULT, __global float* out, int w, int h, int round) {
  float4 r[QVRT_TEXELS];
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  const int n = fast_blur_result4(w, h, x0, y, QVRT_BLUR_RESULT_NAMES, r);
  for (int i = 0; i < n; ++i) out[(long)y * w + x0 + i] = lum((round != 0 ? half_rounded(r[i]) : r[i]).xyz);
}

// The result into a buffer of w x h, rounded to half with `round` set.
__kernel void kernel_fast_blur_result_buffer(QVRT_BLUR_RESULT, __global float4* out, int w, int h, int round) {
  float4 r[QVRT_TEXELS];
  const int x0 = get_global_id(0) * QVRT_TEXELS, y = get_global_id(1);
  const int n = fast_blur_result4(w, h, x0, y, QVRT_BLUR_RESULT_NAMES, r);
  for (int i = 0; i < n; ++i) out[(long)y * w + x0 + i] = round != 0 ? half_rounded(r[i]) : r[i];
}

#endif
#endif
