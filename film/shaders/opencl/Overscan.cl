// Overscan: the film-gate layer composed from the gate pieces and perforation strips, and the
// overlay that lays such a layer, centred and tiled vertically, over a frame.

// Piece p over c, p's alpha scaled by opacity.
QVRT_FUNC float4 overscan_over(float4 c, float4 p, float opacity) {
  p.w *= opacity;
  return blend_normal(c, p);
}

// Texel (x, y) of a gate layer of size W x H composed from the pieces and strips; *mask gets
// the damage mask's value there. Reads clamp to each piece's edges (nearest texel). Strips are
// read only inside their own width and height.
QVRT_FUNC float4 overscan_layer_texel(int x, int y, int W, int H, __read_only image2d_t gate_left,
                                      __read_only image2d_t gate_right, __read_only image2d_t gate_top,
                                      __read_only image2d_t gate_bottom, __read_only image2d_t perforation_left,
                                      __read_only image2d_t perforation_right, __global const overscan_params_t* params,
                                      float* mask) {
  const float opacity = params->opacity;
  const perforation_t strips = params->perforation;
  const int2 L = image_size(gate_left), R = image_size(gate_right), B = image_size(gate_bottom);
  const int2 P = image_size(perforation_left), Q = image_size(perforation_right);

  float4 c = (float4)(0.0f);
  if (x < L.x) c = overscan_over(c, read_image(gate_left, (int2)(x, y)), opacity);
  // The right piece is aligned to the bottom-right corner.
  int u = x - W + R.x, v = y - H + R.y;
  if (u >= 0 && v >= 0 && u < W && v < H) c = overscan_over(c, read_image(gate_right, (int2)(u, v)), opacity);
  // Top and bottom between the side pieces; rows below the top piece repeat its last row.
  const int middle = W - R.x - L.x;
  u = x - L.x;
  if (u >= 0 && u < middle) c = overscan_over(c, read_image(gate_top, (int2)(u, y)), opacity);
  v = y - H + B.y;
  if (u >= 0 && v >= 0 && u < middle) c = overscan_over(c, read_image(gate_bottom, (int2)(u, v)), opacity);

  // Left strip from the left edge; right strip mirrored, ending at the right edge.
  float m_l = 0.0f, m_r = 0.0f;
  v = y - (int)floor(strips.l_offset.y * (float)H);
  if (x < P.x && v >= 0 && v < P.y && strips.left_opacity > 0.0f) {
    const float4 p = read_image(perforation_left, (int2)(x, v));
    m_l = p.w;
    c = overscan_over(c, p, opacity * strips.left_opacity);
  }
  const int s = (int)(strips.r_offset.x * (float)W);
  u = Q.x - 1 - (x - s);
  v = y - (int)(strips.r_offset.y * (float)H);
  if (u >= 0 && u < Q.x && v >= 0 && v < Q.y && strips.right_opacity > 0.0f) {
    const float4 p = read_image(perforation_right, (int2)(u, v));
    m_r = p.w;
    c = overscan_over(c, p, opacity * strips.right_opacity);
  }

  // Exposure in stops; a negative one darkens only the darker half.
  const float e = strips.exposure;
  if (lum(c.xyz) < 0.5f || e >= 0.0f) c.xyz = clamp(c.xyz * exp2(e), 0.0f, 1.0f);

  *mask = clamp(1.0f - (m_r + m_l), 0.0f, 1.0f);
  return c;
}

__kernel void kernel_lumidrex_overscan(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                       __read_only image2d_t gate_left, __read_only image2d_t gate_right,
                                       __read_only image2d_t gate_top, __read_only image2d_t gate_bottom,
                                       __read_only image2d_t perforation_left,
                                       __read_only image2d_t perforation_right, __write_only image2d_t damage_mask,
                                       __global const overscan_params_t* params) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  (void)inTexture;
  float m = 1.0f;
  const float4 c = overscan_layer_texel(t.gid.x, t.gid.y, t.size.x, t.size.y, gate_left, gate_right, gate_top,
                                        gate_bottom, perforation_left, perforation_right, params, &m);
  write_image(damage_mask, (float4)(m, m, m, 1.0f), t.gid);
  write_image(outTexture, c, t.gid);
}

// Overlay texel ov over base at that opacity.
QVRT_FUNC float4 overscan_overlay_mix(float4 base, float4 ov, float opacity) {
  const float4 r = base + (ov - base) * ov.w;
  const float4 blended = blend_normal(base, (float4)(r.xyz, opacity));
  return (float4)(base.xyz + (blended.xyz - base.xyz) * clamp(opacity, 0.0f, 1.0f), blended.w);
}

// Sampled at texel centres, normalised, bilinear with mirrored repeat.
QVRT_FUNC float4 overscan_sample(__read_only image2d_t image, float x, float y, int2 size) {
  return read_image(image, (float2)((x + 0.5f) / (float)size.x, (y + 0.5f) / (float)size.y));
}

__kernel void kernel_lumidrex_overscan_overlay(__read_only image2d_t source, __write_only image2d_t destination,
                                               __read_only image2d_t overlay, float opacity, uint is_h_flipped,
                                               uint is_v_flipped, float2 offset) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const int x = t.gid.x, y = t.gid.y;
  const int2 size = t.size, o = image_size(overlay);
  const int2 origin = convert_int2(offset);
  const int cx = x - origin.x;
  int cy = y - origin.y;

  float4 base = (float4)(0.0f, 0.0f, 0.0f, 1.0f);
  if (cx >= 0 && cx < o.x && cy >= 0 && cy < o.y) {
    base = overscan_sample(source, (float)x, (float)y, size);
  } else if (cy < 0) {
    // Above the overlay: its last rows, over the source one overlay height further down.
    const float k = ceil((float)(-cy) / (float)o.y);
    base = overscan_sample(source, (float)x, (float)y + k * (float)o.y, size);
    cy += o.y;
  } else if (cy >= o.y) {
    const float k = floor((float)cy / (float)o.y);
    base = overscan_sample(source, (float)x, (float)y - k * (float)o.y, size);
    cy -= o.y;
  }
  const float u = is_h_flipped != 0 ? (float)(o.x - 1 - cx) : (float)cx;
  const float v = is_v_flipped != 0 ? (float)(o.y - 1 - cy) : (float)cy;
  write_image(destination, overscan_overlay_mix(base, overscan_sample(overlay, u, v, o), opacity), t.gid);
}

// Index i of an axis of n texels under mirrored repeat.
QVRT_FUNC int overscan_mirrored(int i, int n) {
  const int period = 2 * n;
  int k = i % period;
  if (k < 0) k += period;
  return k < n ? k : period - 1 - k;
}

// The whole overscan of one frame in one pass: the picture placed by the transform (scale
// `lens`, move `shift`), the vignette under the gate when `vignette_on`, and the gate layer
// composed where the overlay kernel would read it; writes the frame and its visible-frame mask.
// The layer is that of the assembly, of layer_size, of which the overlay_size texels from
// `crop` on are laid centred over the frame (tiled vertically), at opacity 1 without flips.
__kernel void kernel_lumidrex_overscan_frame(
    __read_only image2d_t source, __write_only image2d_t destination, __write_only image2d_t mask,
    __read_only image2d_t gate_left, __read_only image2d_t gate_right, __read_only image2d_t gate_top,
    __read_only image2d_t gate_bottom, __read_only image2d_t perforation_left,
    __read_only image2d_t perforation_right, __global const overscan_params_t* params, int2 layer_size, int2 crop,
    int2 overlay_size, float lens, float2 shift, int vignette_on, float2 center_point, float start_point,
    float end_point, float exposure, float ratio, float opacity) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const int x = t.gid.x, y = t.gid.y;
  const int2 o = overlay_size;
  const int2 origin = convert_int2((convert_float2(t.size) - convert_float2(o)) / 2.0f);
  const int cx = x - origin.x;
  int cy = y - origin.y;

  // The placed picture's row that the overlay kernel reads, as it reads it.
  bool picture = true;
  int row = y;
  if (cx >= 0 && cx < o.x && cy >= 0 && cy < o.y) {
  } else if (cy < 0) {
    row = y + (int)ceil((float)(-cy) / (float)o.y) * o.y;
    cy += o.y;
  } else if (cy >= o.y) {
    row = y - (int)floor((float)cy / (float)o.y) * o.y;
    cy -= o.y;
  } else {
    picture = false;
  }
  float4 base = (float4)(0.0f, 0.0f, 0.0f, 1.0f), mask_base = base;
  if (picture) {
    const Texel2d at = make_texel2d((int2)(x, overscan_mirrored(row, t.size.y)), t.size);
    base = transformed_color(source, at, lens, lens, shift.x, shift.y, 0.0f);
    if (vignette_on != 0)
      base = vignette_color(base, at.gid, at.size, center_point, start_point, end_point, exposure, ratio, opacity, 0,
                            0, 0, (float2)(0.0f), (float2)(1.0f));
    mask_base = (float4)(0.0f);
  }

  const int2 layer = crop + (int2)(overscan_mirrored(cx, o.x), overscan_mirrored(cy, o.y));
  float m = 1.0f;
  const float4 ov = overscan_layer_texel(layer.x, layer.y, layer_size.x, layer_size.y, gate_left, gate_right,
                                         gate_top, gate_bottom, perforation_left, perforation_right, params, &m);
  write_image(destination, overscan_overlay_mix(base, ov, 1.0f), t.gid);
  write_image(mask, overscan_overlay_mix(mask_base, (float4)(m, m, m, 1.0f), 1.0f), t.gid);
}
