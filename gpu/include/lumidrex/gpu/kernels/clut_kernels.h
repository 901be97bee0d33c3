#ifndef LUMIDREX_GPU_KERNELS_CLUT_KERNELS_H
#define LUMIDREX_GPU_KERNELS_CLUT_KERNELS_H
// LUT kernels: identities, conversions between layouts and sizes, and the 3D read-back copy.
//
// Conversions take (identity, output, source): the identity and the output are two textures of
// the target layout (never one image bound twice); each work item reads its own identity texel
// and writes the source sampled at that colour. Sources are sampled on their lattice: colour t of an axis of N levels
// sits at t * (N - 1) texels, interpolated linearly in float, so an identity source stays an
// identity whatever the sizes.
#ifdef __OPENCL_VERSION__

// ---- identities ----

__kernel void kernel_make3DLut(__write_only image3d_t lut, float2 compression) {
  const Texel3d t = texel_of(lut);
  if (!get_texel_boundary(t)) return;
  write_image(lut, (float4)(compress(get_texel_coords(t), compression), 1.0f), t.gid);
}

// Square image of tiles x tiles tiles; levels are l / tiles^2.
__kernel void kernel_make2DLut(__write_only image2d_t lut, float2 compression, uint tiles) {
  const Texel2d t = texel_of(lut);
  if (!get_texel_boundary(t)) return;
  const float q = (float)(tiles * tiles);
  const float2 p = convert_float2(t.gid);
  const float2 tile = floor(p / q);
  const float blue_index = tile.x + (float)tiles * tile.y;
  const float2 rg = (p - tile * q) / q;
  write_image(lut, (float4)(compress((float3)(rg, blue_index / q), compression), 1.0f), t.gid);
}

__kernel void kernel_make1DLut(__write_only image1d_t lut, float2 compression) {
  const Texel1d t = texel_of(lut);
  if (!get_texel_boundary(t)) return;
  write_image(lut, (float4)(compress((float3)(get_texel_coords(t)), compression), 1.0f), t.gid);
}

// ---- lattice sampling of the source layouts ----

// Lower lattice index and fraction of colour t on an axis of n levels.
QVRT_FUNC int clut_lattice(float t, int n, float* fraction) {
  const float p = clamp(t, 0.0f, 1.0f) * (float)(n - 1);
  const int i = clamp((int)floor(p), 0, max(n - 2, 0));
  *fraction = p - (float)i;
  return i;
}

// Each of red, green and blue through its own curve; alpha 1.
QVRT_FUNC float4 clut_sample_1d(__read_only image1d_t lut, float3 c) {
  const int n = get_image_width(lut);
  float f;
  int i = clut_lattice(c.x, n, &f);
  const float r = mix(read_image(lut, i).x, read_image(lut, i + 1).x, f);
  i = clut_lattice(c.y, n, &f);
  const float g = mix(read_image(lut, i).y, read_image(lut, i + 1).y, f);
  i = clut_lattice(c.z, n, &f);
  const float b = mix(read_image(lut, i).z, read_image(lut, i + 1).z, f);
  return (float4)(r, g, b, 1.0f);
}

// Trilinear on the cube's lattice; alpha 1.
QVRT_FUNC float4 clut_sample_3d(__read_only image3d_t lut, float3 c) {
  float fx, fy, fz;
  const int x = clut_lattice(c.x, get_image_width(lut), &fx);
  const int y = clut_lattice(c.y, get_image_height(lut), &fy);
  const int z = clut_lattice(c.z, get_image_depth(lut), &fz);
  const float4 c000 = read_image(lut, (int3)(x, y, z));
  const float4 c100 = read_image(lut, (int3)(x + 1, y, z));
  const float4 c010 = read_image(lut, (int3)(x, y + 1, z));
  const float4 c110 = read_image(lut, (int3)(x + 1, y + 1, z));
  const float4 c001 = read_image(lut, (int3)(x, y, z + 1));
  const float4 c101 = read_image(lut, (int3)(x + 1, y, z + 1));
  const float4 c011 = read_image(lut, (int3)(x, y + 1, z + 1));
  const float4 c111 = read_image(lut, (int3)(x + 1, y + 1, z + 1));
  const float4 lower = mix(mix(c000, c100, fx), mix(c010, c110, fx), fy);
  const float4 upper = mix(mix(c001, c101, fx), mix(c011, c111, fx), fy);
  return (float4)(mix(lower, upper, fz).xyz, 1.0f);
}

// Bilinear inside the tile of blue slice s: red and green levels sit on texel centres, so
// level 0 is the first texel of the tile and level q - 1 the last.
QVRT_FUNC float4 clut_square_slice(__read_only image2d_t lut, int tiles, int q, int s, float2 rg) {
  const int ty = s / tiles;
  const int tx = s - ty * tiles;
  float fx, fy;
  const int x = clut_lattice(rg.x, q, &fx) + tx * q;
  const int y = clut_lattice(rg.y, q, &fy) + ty * q;
  const float4 a = read_image(lut, (int2)(x, y));
  const float4 b = read_image(lut, (int2)(x + 1, y));
  const float4 c = read_image(lut, (int2)(x, y + 1));
  const float4 d = read_image(lut, (int2)(x + 1, y + 1));
  return mix(mix(a, b, fx), mix(c, d, fx), fy);
}

// A square LUT image of width W = L^3 holds q = L^2 levels per axis; blue blends two slices.
QVRT_FUNC float4 clut_sample_square(__read_only image2d_t lut, float3 c) {
  const int tiles = (int)round(pow((float)get_image_width(lut), 0.33333334f));
  const int q = tiles * tiles;
  const float blue = clamp(c.z, 0.0f, 1.0f) * (float)(q - 1);
  const int s1 = (int)floor(blue);
  const int s2 = (int)ceil(blue);
  const float4 a = clut_square_slice(lut, tiles, q, s1, c.xy);
  const float4 b = clut_square_slice(lut, tiles, q, s2, c.xy);
  return (float4)(mix(a, b, blue - (float)s1).xyz, 1.0f);
}

// ---- conversions ----

#define QVRT_CLUT_CONVERSION(NAME, TARGET, TEXEL, SOURCE, SAMPLE)                                        \
  __kernel void NAME(__read_only TARGET identity, __write_only TARGET output, __read_only SOURCE source) { \
    const TEXEL t = texel_of(output);                                                                     \
    if (!get_texel_boundary(t)) return;                                                                   \
    const float4 c = read_image(identity, t.gid);                                                         \
    write_image(output, SAMPLE(source, c.xyz), t.gid);                                                    \
  }

QVRT_CLUT_CONVERSION(kernel_resample1DLut_to_1DLut, image1d_t, Texel1d, image1d_t, clut_sample_1d)
QVRT_CLUT_CONVERSION(kernel_convert1DLut_to_2DLut, image2d_t, Texel2d, image1d_t, clut_sample_1d)
QVRT_CLUT_CONVERSION(kernel_convert1DLut_to_3DLut, image3d_t, Texel3d, image1d_t, clut_sample_1d)
QVRT_CLUT_CONVERSION(kernel_convert2DLut_to_1DLut, image1d_t, Texel1d, image2d_t, clut_sample_square)
QVRT_CLUT_CONVERSION(kernel_resample2DLut_to_2DLut, image2d_t, Texel2d, image2d_t, clut_sample_square)
QVRT_CLUT_CONVERSION(kernel_convert2DLut_to_3DLut, image3d_t, Texel3d, image2d_t, clut_sample_square)
QVRT_CLUT_CONVERSION(kernel_convert3DLut_to_1DLut, image1d_t, Texel1d, image3d_t, clut_sample_3d)
QVRT_CLUT_CONVERSION(kernel_convert3DLut_to_2DLut, image2d_t, Texel2d, image3d_t, clut_sample_3d)
QVRT_CLUT_CONVERSION(kernel_resample3DLut_to_3DLut, image3d_t, Texel3d, image3d_t, clut_sample_3d)

#undef QVRT_CLUT_CONVERSION

// ---- layouts ----

// A Hald image (entry i = r + n g + n^2 b at (i mod width, i / width)) into its n^3 cube.
__kernel void kernel_hald_to_3DLut(__read_only image2d_t hald, __write_only image3d_t lut) {
  const Texel3d t = texel_of(lut);
  if (!get_texel_boundary(t)) return;
  const long n = t.size.x;
  const long i = t.gid.x + n * (t.gid.y + n * (long)t.gid.z);
  const long w = get_image_width(hald);
  write_image(lut, read_image(hald, (int2)((int)(i % w), (int)(i / w))), t.gid);
}

// ---- read-back ----

// RGB of every texel and alpha 1 into a float buffer at (x + N*y + N^2*z) * channels.
__kernel void kernel_copy_3DLut(__read_only image3d_t lut, __global float* points, uint channels) {
  const int3 gid = (int3)(get_global_id(0), get_global_id(1), get_global_id(2));
  const int n = get_image_width(lut);
  if (gid.x >= n || gid.y >= get_image_height(lut) || gid.z >= get_image_depth(lut)) return;
  const float4 c = read_image(lut, gid);
  const size_t index = ((size_t)gid.x + (size_t)n * gid.y + (size_t)n * n * gid.z) * channels;
  points[index] = c.x;
  points[index + 1] = c.y;
  points[index + 2] = c.z;
  points[index + 3] = 1.0f;
}

#endif
#endif
