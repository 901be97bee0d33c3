#ifndef LUMIDREX_SHADERS_SHARED_TABLE_LOOKUP_H
#define LUMIDREX_SHADERS_SHARED_TABLE_LOOKUP_H
// 3D tables held in float4 buffers, read as the film kernels read their 3D images.
#ifdef __OPENCL_VERSION__

// Where a normalised coordinate falls on one axis of a table of `size` points, as a 3D image read
// with the linear filter and mirrored repeat addressing takes it (texel i centred at
// (i + 0.5) / size): the lower and upper texel, clamped to the table, and the weight of the upper.
// For the three axes of a pixel and for one axis of a run (lanes.h).
#define QVRT_TABLE_AXIS(T, I)                                                        \
  QVRT_FUNC T table_axis(T c, int size, I* lower, I* upper) {                        \
    const T mirrored = fabs(c - 2.0f * rint(0.5f * c));                              \
    const T u = mirrored * (float)size - 0.5f;                                       \
    const T f = floor(u);                                                            \
    *lower = clamp(convert_##I(f), (I)(0), (I)(size - 1));                           \
    *upper = clamp(convert_##I(f) + 1, (I)(0), (I)(size - 1));                       \
    return u - f;                                                                    \
  }
QVRT_TABLE_AXIS(float3, int3)
QVRT_TABLE_AXIS(Lanes, int16)
#undef QVRT_TABLE_AXIS

// The trilinear value of one cell: rows (offsets of the texels at x 0) z0y0, z0y1, z1y0 and
// z1y1, columns x0 and x1, weights a.
QVRT_FUNC float4 table_cell(__global const float4* table, int z0y0, int z0y1, int z1y0, int z1y1, int x0, int x1,
                            float3 a) {
  const float4 lower =
      mix(mix(table[z0y0 + x0], table[z0y0 + x1], a.x), mix(table[z0y1 + x0], table[z0y1 + x1], a.x), a.y);
  const float4 upper =
      mix(mix(table[z1y0 + x0], table[z1y0 + x1], a.x), mix(table[z1y1 + x0], table[z1y1 + x1], a.x), a.y);
  return mix(lower, upper, a.z);
}

// The table of size^3 texels (x fastest) at a normalised coordinate, as a 3D image read with
// the linear filter and mirrored repeat addressing.
QVRT_FUNC float4 table_mirrored_trilinear(__global const float4* table, int size, float3 c) {
  int3 i0, i1;
  const float3 a = table_axis(c, size, &i0, &i1);
  const int plane = size * size;
  return table_cell(table, i0.z * plane + i0.y * size, i0.z * plane + i1.y * size, i1.z * plane + i0.y * size,
                    i1.z * plane + i1.y * size, i0.x, i1.x, a);
}

// The same read for each pixel of a run: the cells' positions on vectors, then the texels of
// all pixels, whose loads the device overlaps.
QVRT_FUNC Lanes4 table_mirrored_trilinear(__global const float4* table, int size, Lanes3 c) {
  int16 x0, x1, y0, y1, z0, z1;
  const Lanes ax = table_axis(c.x, size, &x0, &x1);
  const Lanes ay = table_axis(c.y, size, &y0, &y1);
  const Lanes az = table_axis(c.z, size, &z0, &z1);
  const int plane = size * size;
  int z0y0[QVRT_LANES], z0y1[QVRT_LANES], z1y0[QVRT_LANES], z1y1[QVRT_LANES], xa[QVRT_LANES], xb[QVRT_LANES];
  vstore16(z0 * plane + y0 * size, 0, z0y0);
  vstore16(z0 * plane + y1 * size, 0, z0y1);
  vstore16(z1 * plane + y0 * size, 0, z1y0);
  vstore16(z1 * plane + y1 * size, 0, z1y1);
  vstore16(x0, 0, xa);
  vstore16(x1, 0, xb);
  float wx[QVRT_LANES], wy[QVRT_LANES], wz[QVRT_LANES];
  vstore16(ax, 0, wx);
  vstore16(ay, 0, wy);
  vstore16(az, 0, wz);
  float4 texels[QVRT_LANES];
  for (int i = 0; i < QVRT_LANES; ++i)
    texels[i] = table_cell(table, z0y0[i], z0y1[i], z1y0[i], z1y1[i], xa[i], xb[i], (float3)(wx[i], wy[i], wz[i]));
  return pixels_to_lanes(texels);
}

#endif
#endif
