// One film-damage patch over one pixel: the patch image sampled through its flip, rotation,
// scale and perspective warp, attenuated towards blue and added to (or taken from) the frame.

// Where point q of the patch's own grid (after the flips) falls on the patch image, in texels:
// rotation and scale about the centre, then the warp.
QVRT_FUNC float2 patch_texel_position(float2 q, float2 size, const patch_params_t params) {
  const float2 scale = params.scale;
  const float kx = scale.x <= 0.0f ? 100000.0f : 1.0f / scale.x;
  const float ky = scale.y <= 0.0f ? 100000.0f : 1.0f / scale.y;
  const float aspect = (size.x * scale.x) / (size.y * scale.y);
  float u = q.x / size.x - 0.5f;
  float v = q.y / size.y - 0.5f;
  v /= aspect;
  float c;
  const float s = sincos(params.angle, &c);
  const float ru = kx * (c * u + s * v);
  const float rv = ky * (c * v - s * u);
  u = ru + 0.5f;
  v = rv * aspect + 0.5f;
  return warp_coords(params.warp, (float2)(u, 1.0f - v)) * size;
}

// Whether position w lies on the patch image. Truncation toward zero keeps anything above -1 in
// column or row 0; NaN falls outside.
QVRT_FUNC bool patch_covers(float2 w, float2 size) {
  return w.x > -1.0f && w.x < size.x && w.y > -1.0f && w.y < size.y;
}
QVRT_FUNC float3 patch_rgb_at(__read_only image2d_t patch, float2 w, float2 size) {
  return patch_covers(w, size) ? read_image(patch, convert_int2_rtz(w)).xyz : (float3)(0.0f);
}

// The patch at pixel p of its own grid, after flips, rotation, scale about its centre and the
// warp; outside the patch, opaque black. The alpha is that of the unmoved texel. A pixel whose
// footprint spans more than one texel (a patch drawn smaller than its image) averages n x n
// points spread evenly over the footprint, n its longest side in texels rounded up (at most
// 16), so that no texel of a thin line falls between two pixels.
QVRT_FUNC float4 affine_and_warp_2d_transform(__read_only image2d_t patch, int2 p, const patch_params_t params) {
  const int2 size = image_size(patch);
  const float2 fsize = convert_float2(size);
  int2 q = p;
  if (params.flip_horizontal != 0) q.x = size.x - 1 - q.x;
  if (params.flip_vertical != 0) q.y = size.y - 1 - q.y;
  const float2 fq = convert_float2(q);

  const float2 w = patch_texel_position(fq, fsize, params);
  if (!patch_covers(w, fsize)) return (float4)(0.0f, 0.0f, 0.0f, 1.0f);
  const float alpha = read_image(patch, q).w;
  const float2 step_x = patch_texel_position(fq + (float2)(1.0f, 0.0f), fsize, params) - w;
  const float2 step_y = patch_texel_position(fq + (float2)(0.0f, 1.0f), fsize, params) - w;
  const float reach = fmax(length(step_x), length(step_y));
  // A thousandth over one texel still reads one point: the rounding of an unscaled patch.
  if (!(reach > 1.001f)) return (float4)(patch_rgb_at(patch, w, fsize), alpha);

  const int n = (int)fmin(ceil(reach - 0.001f), 16.0f);
  float3 sum = (float3)(0.0f);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float2 offset = ((float2)((float)i, (float)j) + 0.5f) / (float)n - 0.5f;
      sum += patch_rgb_at(patch, patch_texel_position(fq + offset, fsize, params), fsize);
    }
  return (float4)(sum / (float)(n * n), alpha);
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
