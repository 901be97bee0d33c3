#ifndef LUMIDREX_SHADERS_SHARED_TABLE_LOOKUP_H
#define LUMIDREX_SHADERS_SHARED_TABLE_LOOKUP_H
// 3D tables held in float4 buffers, read as the film kernels read their 3D images.
#ifdef __OPENCL_VERSION__

// The table of size^3 texels (x fastest) at a normalised coordinate, as a 3D image read with
// the linear filter and mirrored repeat addressing: texel i centred at (i + 0.5) / size.
QVRT_FUNC float4 table_mirrored_trilinear(__global const float4* table, int size, float3 c) {
  const float3 mirrored = fabs(c - 2.0f * rint(0.5f * c));
  const float3 u = mirrored * (float)size - 0.5f;
  const float3 f = floor(u);
  const float3 a = u - f;
  const int3 i0 = clamp(convert_int3(f), (int3)(0), (int3)(size - 1));
  const int3 i1 = clamp(convert_int3(f) + 1, (int3)(0), (int3)(size - 1));
  const int plane = size * size;
  __global const float4* z0 = table + i0.z * plane;
  __global const float4* z1 = table + i1.z * plane;
  const int y0 = i0.y * size, y1 = i1.y * size;
  const float4 lower = mix(mix(z0[y0 + i0.x], z0[y0 + i1.x], a.x), mix(z0[y1 + i0.x], z0[y1 + i1.x], a.x), a.y);
  const float4 upper = mix(mix(z1[y0 + i0.x], z1[y0 + i1.x], a.x), mix(z1[y1 + i0.x], z1[y1 + i1.x], a.x), a.y);
  return mix(lower, upper, a.z);
}

#endif
#endif
