// One film-damage patch over one pixel: the patch image sampled through its flip, rotation,
// scale and perspective warp, attenuated towards blue and added to (or taken from) the frame.

// The patch at pixel p of its own grid, after flips, rotation and scale about its centre and
// the warp; its alpha is that of the unmoved texel. Outside the patch, opaque black.
QVRT_FUNC float4 affine_and_warp_2d_transform(__read_only image2d_t patch, int2 p, const patch_params_t params) {
  const int2 size = image_size(patch);
  const float sw = (float)size.x, sh = (float)size.y;
  int2 q = p;
  if (params.flip_horizontal != 0) q.x = size.x - 1 - q.x;
  if (params.flip_vertical != 0) q.y = size.y - 1 - q.y;

  const float2 scale = params.scale;
  const float kx = scale.x <= 0.0f ? 100000.0f : 1.0f / scale.x;
  const float ky = scale.y <= 0.0f ? 100000.0f : 1.0f / scale.y;
  const float aspect = (sw * scale.x) / (sh * scale.y);
  float u = (float)q.x / sw - 0.5f;
  float v = (float)q.y / sh - 0.5f;
  v /= aspect;
  float c;
  const float s = sincos(params.angle, &c);
  const float ru = kx * (c * u + s * v);
  const float rv = ky * (c * v - s * u);
  u = ru + 0.5f;
  v = rv * aspect + 0.5f;

  const float2 w = warp_coords(params.warp, (float2)(u, 1.0f - v)) * (float2)(sw, sh);
  // Truncation toward zero keeps anything above -1 in column or row 0; NaN falls outside.
  if (!(w.x > -1.0f && w.x < sw && w.y > -1.0f && w.y < sh)) return (float4)(0.0f, 0.0f, 0.0f, 1.0f);
  const float4 texel = read_image(patch, convert_int2_rtz(w));
  return (float4)(texel.xyz, read_image(patch, q).w);
}

// Whether pixel gid of a frame of size lies in the box around a patch's centre in which
// pixels test the patch: half-sizes of twice the patch's size by the viewport scale, inclusive.
QVRT_FUNC bool patch_box_contains(int2 gid, int2 size, int2 patch_size, float2 position, float vs) {
  const float2 fpatch = convert_float2(patch_size);
  const int2 half_box = convert_int2(ceil(fpatch * vs * 2.0f));
  const int2 centre = convert_int2_rtz(position * convert_float2(size) - ceil(fpatch * 0.5f * vs));
  return all(gid >= centre - half_box) && all(gid <= centre + half_box);
}

// color with the patch of `params` laid over it at pixel gid of a frame of size; a damage mask
// larger than 1x1 scales the patch sample by its value there.
QVRT_FUNC float4 patch_color_one(float4 color, __read_only image2d_t patch, __read_only image2d_t damage_mask,
                                 const patch_params_t params, int2 gid, int2 size) {
  const int2 patch_size = image_size(patch);
  if (!patch_box_contains(gid, size, patch_size, params.position, params.viewport_scale)) return color;
  const int2 corner = convert_int2_rtz(params.position * convert_float2(size) - convert_float2(patch_size / 2));

  float4 s = affine_and_warp_2d_transform(patch, gid - corner, params);
  s *= overscan_mask_weight(damage_mask, size, gid);
  const float o = lum(s.xyz);
  // Added or taken away by its luma: a black sample changes nothing.
  if (o == 0.0f && params.overlay == 0) return color;
  const float4 s0 = s;
  const float q = params.opacity * (params.inverse != 0 ? 0.99f * o * o : 1.0f);
  // o^1.8 as exp2(1.8 log2 o), 0 for o <= 0.
  s.y *= sqrt(q * (o > 0.0f ? exp2(1.8f * log2(o)) : 0.0f));
  s.x *= sqrt(q * o * o * o * o);
  s = s0 + (s - s0) * params.chromaticity;

  if (params.overlay != 0) {
    const float t = s.w;
    if (params.inverse != 0) s = 1.0f - s;
    return color + (s - color) * t * params.opacity;
  }
  s = params.inverse != 0 ? clamp(color - s, 0.0f, 1.0f) : clamp(color + s, 0.0f, 1.0f);
  return color + (s - color) * o * params.opacity;
}
