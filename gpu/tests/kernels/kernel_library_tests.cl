// Test program over the kernel library's common definitions.
#include "lumidrex/gpu/kernels/common.h"
#include "lumidrex/gpu/kernels/resample.h"
#include "lumidrex/gpu/kernels/unary_kernels.h"
#include "lumidrex/gpu/kernels/channel_utils.h"

// Per input x: hash of x, of (x, 3x+1), of (x, 3x+1, x^0x9e3779b9), of those and ~x, then
// the bits of random() of x's bits as float, float2, float3 and float4.
__kernel void kernel_test_hash(__global const uint* in, __global uint* out, int n) {
  const int i = get_global_id(0);
  if (i >= n) return;
  const uint x = in[i], y = x * 3u + 1u, z = x ^ 0x9e3779b9u, w = ~x;
  __global uint* o = out + i * 8;
  o[0] = hash(x);
  o[1] = hash((uint2)(x, y));
  o[2] = hash((uint3)(x, y, z));
  o[3] = hash((uint4)(x, y, z, w));
  o[4] = as_uint(random(as_float(x)));
  o[5] = as_uint(random((float2)(as_float(x), as_float(y))));
  o[6] = as_uint(random((float3)(as_float(x), as_float(y), as_float(z))));
  o[7] = as_uint(random((float4)(as_float(x), as_float(y), as_float(z), as_float(w))));
}

// Per case (value, slope, offset, direction), opacity: linear_log and linear_pow in their
// scalar, float3 and opacity forms.
__kernel void kernel_test_curves(__global const float4* cases, __global const float* opacity, __global float* out,
                                 int n) {
  const int i = get_global_id(0);
  if (i >= n) return;
  const float4 c = cases[i];
  const QVRT_TransformDirection d = (QVRT_TransformDirection)(int)c.w;
  __global float* o = out + i * 6;
  o[0] = linear_log(c.x, c.y, c.z, d);
  o[1] = linear_pow(c.x, c.y, c.z, d);
  o[2] = linear_log((float3)(c.x), c.y, c.z, d).z;
  o[3] = linear_pow((float4)(c.x), c.y, c.z, d).w;
  o[4] = linear_log(c.x, c.y, c.z, d, opacity[i]);
  o[5] = linear_pow(c.x, c.y, c.z, d, opacity[i]);
}

// Conversions, matrix, luminance and texel coordinates.
__kernel void kernel_test_misc(__global float* out) {
  if (get_global_id(0) != 0) return;
  const int2 t = to_int2((float2)(-1.7f, 2.9f));
  out[0] = (float)t.x;
  out[1] = (float)t.y;
  const uint3 u = to_uint3((float3)(3.99f, 0.5f, 7.0f));
  out[2] = (float)u.x;
  out[3] = (float)u.y;
  out[4] = (float)u.z;
  out[5] = to_float4(7).w;
  out[6] = to_float3((int3)(1, -2, 3)).y;
  out[7] = fract(-0.25f);
  out[8] = lum((float3)(1.0f, 0.0f, 0.0f));
  const float3x3 m = make_float3x3((float3)(1, 2, 3), (float3)(4, 5, 6), (float3)(7, 8, 9));
  const float3 r = matrix3x3_mul(m, (float3)(1, 0, -1));
  out[9] = r.x;
  out[10] = r.y;
  out[11] = r.z;
  out[12] = m.m23;
  out[13] = m.entries2[2][0];
  out[14] = float_construct(0xFFFFFFFFu);
  out[15] = float_construct(0u);
  const float2 c1 = get_texel_coords(make_texel2d((int2)(0, 4), (int2)(1, 5)));
  out[16] = c1.x;
  out[17] = c1.y;
  Texel3d t3;
  t3.gid = (int3)(2, 3, 0);
  t3.size = (int3)(5, 4, 1);
  const float3 c3 = get_texel_coords(t3);
  out[18] = c3.x;
  out[19] = c3.y;
  out[20] = c3.z;
  out[21] = get_texel_boundary(t3) ? 1.0f : 0.0f;
  t3.gid.z = 1;
  out[22] = get_texel_boundary(t3) ? 1.0f : 0.0f;
  const float3 k = compress((float3)(0.5f), (float2)(2.0f, 0.25f));
  out[23] = k.x;
  out[24] = m.entries[4 * 2 + 1];
  out[25] = (float)sizeof(Size);
}

// Stand-ins for the frame kernels that double every value, so a test sees which path ran.
__kernel void kernel_buffer_to_texture(__global const float* p_Input, __write_only image2d_t destination) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const size_t i = ((size_t)t.gid.y * t.size.x + t.gid.x) * 4;
  write_image(destination, 2.0f * (float4)(p_Input[i], p_Input[i + 1], p_Input[i + 2], p_Input[i + 3]), t.gid);
}

__kernel void kernel_texture_to_buffer(__read_only image2d_t source, __global float* p_Output) {
  const Texel2d t = make_texel2d((int2)(get_global_id(0), get_global_id(1)), image_size(source));
  if (!get_texel_boundary(t)) return;
  const size_t i = ((size_t)t.gid.y * t.size.x + t.gid.x) * 4;
  const float4 c = 2.0f * read_image(source, t.gid);
  p_Output[i] = c.x;
  p_Output[i + 1] = c.y;
  p_Output[i + 2] = c.z;
  p_Output[i + 3] = c.w;
}

// Custom frame kernels: triple every value.
__kernel void kernel_test_triple_to_texture(__global const float* p_Input, __write_only image2d_t destination) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const size_t i = ((size_t)t.gid.y * t.size.x + t.gid.x) * 4;
  write_image(destination, 3.0f * (float4)(p_Input[i], p_Input[i + 1], p_Input[i + 2], p_Input[i + 3]), t.gid);
}

__kernel void kernel_test_triple_to_buffer(__read_only image2d_t source, __global float* p_Output) {
  const Texel2d t = make_texel2d((int2)(get_global_id(0), get_global_id(1)), image_size(source));
  if (!get_texel_boundary(t)) return;
  const size_t i = ((size_t)t.gid.y * t.size.x + t.gid.x) * 4;
  const float4 c = 3.0f * read_image(source, t.gid);
  p_Output[i] = c.x;
  p_Output[i + 1] = c.y;
  p_Output[i + 2] = c.z;
  p_Output[i + 3] = c.w;
}

// lanes_log2 of each run of 16 inputs.
__kernel void kernel_test_lanes_log2(__global const float* in, __global float* out, int runs) {
  const int i = get_global_id(0);
  if (i >= runs) return;
  ((__global float16*)out)[i] = lanes_log2(((__global const float16*)in)[i]);
}
