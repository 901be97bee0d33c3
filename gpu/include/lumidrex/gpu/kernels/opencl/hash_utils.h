/*
 * Mixes integers with shifts, adds and xors, and turns float bit patterns into repeatable values
 * in [0, 1) through that hash and float_construct.
 */
#ifndef LUMIDREX_GPU_KERNELS_OPENCL_HASH_UTILS_H
#define LUMIDREX_GPU_KERNELS_OPENCL_HASH_UTILS_H
// Integer hashing and repeatable pseudo-random values.
#ifdef __OPENCL_VERSION__

QVRT_FUNC uint hash(uint x) {
  // Unsigned overflow wraps by design. Zero stays zero, so random(0.0f) is 0.
  x += (x << 10u);
  x ^= (x >> 6u);
  x += (x << 3u);
  x ^= (x >> 11u);
  x += (x << 15u);
  return x;
}
// Hashing y first makes component order count.
QVRT_FUNC uint hash(uint2 v) { return hash(v.x ^ hash(v.y)); }
QVRT_FUNC uint hash(uint3 v) { return hash(v.x ^ hash(v.y) ^ hash(v.z)); }
QVRT_FUNC uint hash(uint4 v) { return hash(v.x ^ hash(v.y) ^ hash(v.z) ^ hash(v.w)); }

QVRT_FUNC float random(float x) { return float_construct(hash(float_as_uint(x))); }
QVRT_FUNC float random(float2 x) { return float_construct(hash(float2_as_uint2(x))); }
QVRT_FUNC float random(float3 x) { return float_construct(hash(float3_as_uint3(x))); }
QVRT_FUNC float random(float4 x) { return float_construct(hash(float4_as_uint4(x))); }

#endif
#endif
