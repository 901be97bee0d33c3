#ifndef LUMIDREX_SHADERS_SHARED_HALATION_H
#define LUMIDREX_SHADERS_SHARED_HALATION_H
// Device helpers of the light-spreading effects (halation, bloom).
#ifdef __OPENCL_VERSION__

// x^e for e > 0 through exp2 and log2 (on a run, the vector lanes_log2); 0 where x <= 0 (no
// NaN from a negative base).
QVRT_FUNC float pow_positive(float x, float e) { return x > 0.0f ? exp2(e * log2(x)) : 0.0f; }
QVRT_FUNC float4 pow_positive(float4 x, float e) {
  return select((float4)(0.0f), exp2(e * log2(x)), isgreater(x, (float4)(0.0f)));
}
QVRT_FUNC Lanes pow_positive(Lanes x, float e) {
  return select((Lanes)(0.0f), exp2(e * lanes_log2(x)), isgreater(x, (Lanes)(0.0f)));
}

// The input passes' filters read from a group's tile without a bounds test per texel, for a
// position whose texels (one before to two after) the tile holds: as tex2D_bilinear_tiled and
// tex2D_box_average_tiled read them.
QVRT_FUNC bool tile_holds_window(QVRT_Tile t, float x, float y) {
  const int2 q = (int2)((int)floor(x - QVRT_SAMPLE_SHIFT), (int)floor(y - QVRT_SAMPLE_SHIFT)) - t.origin;
  return q.x >= 1 && q.y >= 1 && q.x + 2 < t.size.x && q.y + 2 < t.size.y;
}
#define QVRT_HELD_TEXEL(p) tile.texels[((p).y - tile.origin.y) * tile.size.x + (p).x - tile.origin.x]
QVRT_FUNC float4 bilinear_held(QVRT_Tile tile, float x, float y) { QVRT_BILINEAR_BODY(float4, QVRT_HELD_TEXEL) }
QVRT_FUNC float4 box_average_held(QVRT_Tile tile, float x, float y) {
  const int2 p = (int2)((int)floor(x - QVRT_SAMPLE_SHIFT), (int)floor(y - QVRT_SAMPLE_SHIFT));
  float3 sum = (float3)(0.0f);
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) sum += QVRT_HELD_TEXEL(p + (int2)(i, j)).xyz;
  return (float4)(sum * (1.0f / 9.0f), 1.0f);
}
#undef QVRT_HELD_TEXEL

// u^2 (3 - 2u) with u = clamp((x - e0) / (e1 - e0), 0, 1), per component, for edges in
// either order; equal edges make a step at e0.
QVRT_FUNC float4 smoothstep_span(float e0, float e1, float4 x) {
  if (e1 == e0) return select((float4)(0.0f), (float4)(1.0f), isgreaterequal(x, (float4)(e0)));
  const float4 u = clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return u * u * (3.0f - 2.0f * u);
}
QVRT_FUNC float16 smoothstep_span(float e0, float e1, float16 x) {
  if (e1 == e0) return select((float16)(0.0f), (float16)(1.0f), isgreaterequal(x, (float16)(e0)));
  const float16 u = clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return u * u * (3.0f - 2.0f * u);
}

// Red, green and blue of one pixel (QVRT_Rgb1) or of four (QVRT_Rgb4), a vector per channel, so
// that the light effects' curves run on four pixels at once; a run of QVRT_LANES pixels is a
// Lanes3.
typedef struct {
  float x, y, z;
} QVRT_Rgb1;
typedef struct {
  float4 x, y, z;
} QVRT_Rgb4;

QVRT_FUNC QVRT_Rgb1 rgb1_of(float4 c) {
  QVRT_Rgb1 r;
  r.x = c.x;
  r.y = c.y;
  r.z = c.z;
  return r;
}
QVRT_FUNC QVRT_Rgb4 rgb4_of(float4 a, float4 b, float4 c, float4 d) {
  QVRT_Rgb4 r;
  r.x = (float4)(a.x, b.x, c.x, d.x);
  r.y = (float4)(a.y, b.y, c.y, d.y);
  r.z = (float4)(a.z, b.z, c.z, d.z);
  return r;
}
// Pixel i of four with the alpha w.
QVRT_FUNC float4 rgb4_pixel(QVRT_Rgb4 c, int i, float w) {
  const float4 p[4] = {(float4)(c.x.s0, c.y.s0, c.z.s0, w), (float4)(c.x.s1, c.y.s1, c.z.s1, w),
                       (float4)(c.x.s2, c.y.s2, c.z.s2, w), (float4)(c.x.s3, c.y.s3, c.z.s3, w)};
  return p[i];
}

#endif
#endif
