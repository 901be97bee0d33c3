#ifndef LUMIDREX_GPU_KERNELS_CHANNEL_UTILS_H
#define LUMIDREX_GPU_KERNELS_CHANNEL_UTILS_H
// Split of an image into single-channel float buffers and the merge back.
#include "resample.h"
#ifdef __OPENCL_VERSION__

QVRT_FUNC float channel_component(float4 c, int index) {
  switch (index) {
    case 0: return c.x;
    case 1: return c.y;
    case 2: return c.z;
    default: return c.w;
  }
}

QVRT_FUNC float4 with_channel_component(float4 c, int index, float v) {
  switch (index) {
    case 0: c.x = v; break;
    case 1: c.y = v; break;
    case 2: c.z = v; break;
    default: c.w = v; break;
  }
  return c;
}

// The log or power curve of a split or merge.
QVRT_FUNC float channel_curve(float v, float slope, float offset, int direction, int type) {
  const QVRT_TransformDirection d = (QVRT_TransformDirection)direction;
  if (type == QVRT_pow_linear) return linear_pow(v, slope, offset, d, 1.0f);
  return linear_log(v, slope, offset, d, 1.0f);
}

__kernel void image_to_one_channel(__read_only image2d_t source, __global float* channel, int channel_w,
                                   int channel_h, int channel_index, float slope, float offset, uint transform,
                                   int direction, int type) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= channel_w || y >= channel_h || channel_index < 0 || channel_index >= 4) return;
  float v = channel_component(sampled_color(source, (int2)(channel_w, channel_h), (int2)(x, y)), channel_index);
  if (transform != 0) v = channel_curve(v, slope, offset, direction, type);
  channel[(long)y * channel_w + x] = v;
}

// The source is a copy of the destination: the pixel's other channels come from it.
__kernel void one_channel_to_image(__read_only image2d_t source, __write_only image2d_t destination,
                                   __global const float* channel, int channel_w, int channel_h, int channel_index,
                                   float slope, float offset, uint transform, int direction, int type) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t) || channel_index < 0 || channel_index >= 4) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  float v;
  if (channel_w == t.size.x && channel_h == t.size.y) {
    v = channel[(long)t.gid.y * channel_w + t.gid.x];
  } else {
    v = channel_bicubic(channel, (int2)(channel_w, channel_h), (float)t.gid.x * channel_w / (float)t.size.x,
                        (float)t.gid.y * channel_h / (float)t.size.y);
  }
  if (transform != 0) v = channel_curve(v, slope, offset, direction, type);
  write_image(destination, with_channel_component(c, channel_index, v), t.gid);
}

// ---- the four channels in one launch, one float4 per pixel ----

// Each channel through the curve where its flag is set.
QVRT_FUNC float4 channel_curves4(float4 c, float4 slope, float4 offset, uint4 flags, int direction, int type) {
  if (flags.x != 0) c.x = channel_curve(c.x, slope.x, offset.x, direction, type);
  if (flags.y != 0) c.y = channel_curve(c.y, slope.y, offset.y, direction, type);
  if (flags.z != 0) c.z = channel_curve(c.z, slope.z, offset.z, direction, type);
  if (flags.w != 0) c.w = channel_curve(c.w, slope.w, offset.w, direction, type);
  return c;
}

// image_to_one_channel for the four channels at once.
__kernel void image_to_channels4(__read_only image2d_t source, __global float4* channels, int channel_w,
                                 int channel_h, float4 slope, float4 offset, uint4 transform, int direction,
                                 int type) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= channel_w || y >= channel_h) return;
  const float4 c = sampled_color(source, (int2)(channel_w, channel_h), (int2)(x, y));
  channels[(long)y * channel_w + x] = channel_curves4(c, slope, offset, transform, direction, type);
}

// one_channel_to_image for the channels of `written` at once; the others keep the values of
// `current` (the destination itself, read at the item's own texel only).
__kernel void channels4_to_image(__read_only image2d_t current, __write_only image2d_t destination,
                                 __global const float4* channels, int channel_w, int channel_h, uint4 written,
                                 float4 slope, float4 offset, uint4 transform, int direction, int type) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const int2 size = (int2)(channel_w, channel_h);
  float4 v;
  if (channel_w == t.size.x && channel_h == t.size.y) {
    v = channels[(long)t.gid.y * channel_w + t.gid.x];
  } else {
    v = channel_bicubic(channels, size, (float)t.gid.x * channel_w / (float)t.size.x,
                          (float)t.gid.y * channel_h / (float)t.size.y);
  }
  v = channel_curves4(v, slope, offset, transform, direction, type);
  if (written.x == 0 || written.y == 0 || written.z == 0 || written.w == 0) {
    const float4 c = read_image(current, t.gid);
    v = (float4)(written.x != 0 ? v.x : c.x, written.y != 0 ? v.y : c.y, written.z != 0 ? v.z : c.z,
                 written.w != 0 ? v.w : c.w);
  }
  write_image(destination, v, t.gid);
}

// ---- the Gaussian blur of the lanes of a float4 buffer ----
// Each lane has its own weights (one float4 per tap); the blurred lanes pass through the curve
// of their flag forward before the blur and back after it.

#define QVRT_LANE_CURVES float4 curve_slope, float4 curve_offset, uint4 curve_lanes, int curve_type
#define QVRT_LANE_CURVE_NAMES curve_slope, curve_offset, curve_lanes, curve_type

QVRT_FUNC float4 lanes_forward(float4 v, QVRT_LANE_CURVES) {
  return channel_curves4(v, curve_slope, curve_offset, curve_lanes, QVRT_Forward, curve_type);
}
QVRT_FUNC float4 lanes_inverse(float4 v, QVRT_LANE_CURVES) {
  return channel_curves4(v, curve_slope, curve_offset, curve_lanes, QVRT_Inverse, curve_type);
}

// log2 of 16 values in vector code, within an ulp of the exact logarithm; the device's own
// float16 log2 runs one lane at a time. x = m 2^e with m in [sqrt(1/2), sqrt(2)): log2 x is
// e + log(1 + f) log2(e) with f = m - 1, log(1 + f) = f - f^2 / 2 + f^3 P(f). 0 gives -infinity, a negative value
// or NaN gives NaN, infinity itself.
QVRT_FUNC float16 lanes_log2(float16 x) {
  const int16 tiny = x < FLT_MIN;
  const float16 s = select(x, x * 8388608.0f, tiny);  // subnormals scaled by 2^23
  const int16 bits = as_int16(s);
  float16 m = as_float16((bits & 0x007fffff) | 0x3f800000);
  const int16 high = m > 1.41421356f;
  m = select(m, 0.5f * m, high);
  const float16 e = convert_float16(((bits >> 23) & 0xff) - 127 - high + select((int16)(0), (int16)(-23), tiny));
  const float16 f = m - 1.0f;
  const float16 z = f * f;
  float16 p = 7.0376836292e-2f;
  p = p * f - 1.1514610310e-1f;
  p = p * f + 1.1676998740e-1f;
  p = p * f - 1.2420140846e-1f;
  p = p * f + 1.4249322787e-1f;
  p = p * f - 1.6668057665e-1f;
  p = p * f + 2.0000714765e-1f;
  p = p * f - 2.4999993993e-1f;
  p = p * f + 3.3333331174e-1f;
  const float16 y = p * f * z - 0.5f * z;
  // f + (f 0.4426950... + y log2(e)): f's bits stay whole, the rest rounds once.
  const float16 r = (f + fma(f, (float16)(0.44269504088896340736f), y * 1.44269504088896340736f)) + e;
  const float16 limits = select((float16)(INFINITY), (float16)(-INFINITY), x == 0.0f);
  return select(select(r, limits, x == 0.0f || x == INFINITY), (float16)(NAN), x < 0.0f || isnan(x));
}

// The same for four texels at once (one float16), each curve on all its lanes in one vector:
// the CPU device runs a vector exp2 several times faster than one per lane, and lanes_log2
// in place of log2.
QVRT_FUNC float16 lanes_curve16(float16 v, QVRT_LANE_CURVES, bool forward) {
  const float16 slope = spread4(curve_slope), offset = spread4(curve_offset);
  const int4 on = (int4)(curve_lanes.x != 0 ? -1 : 0, curve_lanes.y != 0 ? -1 : 0, curve_lanes.z != 0 ? -1 : 0,
                         curve_lanes.w != 0 ? -1 : 0);
  const int16 lanes = (int16)(on, on, on, on);
  float16 curved;
  if (curve_type == QVRT_pow_linear)
    curved = pow(v, forward ? slope : 1.0f / slope);
  else
    curved = forward ? exp2(v * slope - offset) : (lanes_log2(v) + offset) / slope;
  // Mixed in at full opacity as channel_curve does, which rounds the same way.
  return select(v, mix(v, curved, (float16)(smoothstep(0.0f, 1.0f, 1.0f))), lanes);
}
QVRT_FUNC float16 lanes_forward16(float16 v, QVRT_LANE_CURVES) { return lanes_curve16(v, QVRT_LANE_CURVE_NAMES, true); }
QVRT_FUNC float16 lanes_inverse16(float16 v, QVRT_LANE_CURVES) { return lanes_curve16(v, QVRT_LANE_CURVE_NAMES, false); }

// A group of lanes at one reduced size (gw x gh): the w x h buffer sampled by the sampled_color
// rule, curved forward.
__kernel void kernel_lanes_split(__global const float4* source, int w, int h, __global float4* group, int gw, int gh,
                                 QVRT_LANE_CURVES) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= gw || y >= gh) return;
  const float4 c = channel_sampled(source, (int2)(w, h), (int2)(gw, gh), (int2)(x, y));
  group[(long)y * gw + x] = lanes_forward(c, QVRT_LANE_CURVE_NAMES);
}

// The lanes of `written` of a blurred group brought back to w x h (bicubic when reduced) and
// curved back, the other lanes from `base` (which may be `out`), into `out`.
__kernel void kernel_lanes_merge(__global const float4* group, int gw, int gh, __global const float4* base,
                                 __global float4* out, int w, int h, uint4 written, QVRT_LANE_CURVES) {
  const int x = get_global_id(0), y = get_global_id(1);
  if (x >= w || y >= h) return;
  float4 v;
  if (gw == w && gh == h) {
    v = group[(long)y * gw + x];
  } else {
    v = channel_bicubic(group, (int2)(gw, gh), (float)x * gw / (float)w, (float)y * gh / (float)h);
  }
  v = lanes_inverse(v, QVRT_LANE_CURVE_NAMES);
  const long i = (long)y * w + x;
  const float4 c = base[i];
  out[i] = (float4)(written.x != 0 ? v.x : c.x, written.y != 0 ? v.y : c.y, written.z != 0 ? v.z : c.z,
                    written.w != 0 ? v.w : c.w);
}

// The vertical pass of QVRT_TEXELS texels of row y from x0 on into r; returns how many lie in
// the buffer.
QVRT_FUNC int convolve4_columns4(__global const float4* scl, int w, int h, int x0, int y,
                                 __global const float4* weights, int size, int address, float4* r) {
  if (x0 >= w || y >= h) return 0;
  const int n = min(w - x0, QVRT_TEXELS);
  const int k = size / 2;
  if (n == QVRT_TEXELS && y - k >= 0 && y - k + size <= h) {
    __global const float4* p = scl + (long)(y - k) * w + x0;
    float16 val = (float16)(0.0f);
    for (int i = 0; i < size; ++i, p += w) val += load_texels(p) * spread4(weights[i]);
    texels_of(val, r);
    return n;
  }
  for (int i = 0; i < n; ++i) r[i] = convolve4_line(scl, x0 + i, w, y, h, weights, size, address);
  return n;
}

// Where a consumer kernel reads the blurred lanes: mode 0, the input as it is (no lane
// blurred); 1, the column pass of the row-blurred `gauss_data`, curved back; 2, `gauss_data`
// holding the merged result.
#define QVRT_GAUSSIAN_RESULT                                                                             \
  int gauss_mode, __global const float4 *gauss_data, __global const float4 *gauss_weights, int gauss_size, \
      int gauss_address, QVRT_LANE_CURVES
#define QVRT_GAUSSIAN_RESULT_NAMES \
  gauss_mode, gauss_data, gauss_weights, gauss_size, gauss_address, QVRT_LANE_CURVE_NAMES

// The result at QVRT_TEXELS texels of row y from x0 on (the last one repeated beyond the frame);
// n receives how many lie in the frame (0: none).
QVRT_FUNC float16 gaussian_result16(int w, int h, int x0, int y, QVRT_GAUSSIAN_RESULT, int* n) {
  *n = 0;
  if (x0 >= w || y >= h) return (float16)(0.0f);
  *n = min(w - x0, QVRT_TEXELS);
  if (gauss_mode != 1) return load_texels_n(gauss_data + (long)y * w + x0, *n);
  float4 r[QVRT_TEXELS];
  convolve4_columns4(gauss_data, w, h, x0, y, gauss_weights, gauss_size, gauss_address, r);
  for (int i = *n; i < QVRT_TEXELS; ++i) r[i] = r[*n - 1];
  return lanes_inverse16(texels16(r), QVRT_LANE_CURVE_NAMES);
}

#endif
#endif
