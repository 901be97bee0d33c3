#ifndef LUMIDREX_GPU_KERNELS_OPENCL_TYPE_CAST_H
#define LUMIDREX_GPU_KERNELS_OPENCL_TYPE_CAST_H
// Bit casts between floats and unsigned integers.
#ifdef __OPENCL_VERSION__

#define ieeeMantissa 0x007FFFFFu
#define ieeeOne 0x3F800000u

QVRT_FUNC float uint_as_float(uint v) { return as_float(v); }
QVRT_FUNC uint float_as_uint(float v) { return as_uint(v); }
QVRT_FUNC uint2 float2_as_uint2(float2 v) { return as_uint2(v); }
QVRT_FUNC uint3 float3_as_uint3(float3 v) { return (uint3)(as_uint(v.x), as_uint(v.y), as_uint(v.z)); }
QVRT_FUNC uint4 float4_as_uint4(float4 v) { return as_uint4(v); }

// A float in [0, 1) from the 23 low bits of m.
QVRT_FUNC float float_construct(uint m) {
  m &= ieeeMantissa;
  m |= ieeeOne;
  return as_float(m) - 1.0f;
}

#endif
#endif
