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

#endif
#endif
