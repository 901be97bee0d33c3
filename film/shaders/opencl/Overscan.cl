// Overscan: the film-gate layer composed from the gate pieces and perforation strips, and the
// overlay that lays such a layer, centred and tiled vertically, over a frame.

// Piece p over c, p's alpha scaled by opacity.
QVRT_FUNC float4 overscan_over(float4 c, float4 p, float opacity) {
  p.w *= opacity;
  return blend_normal(c, p);
}

// Reads clamp to each piece's edges (nearest texel). Strips are read only inside their own
// width and height.
__kernel void kernel_lumidrex_overscan(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                       __read_only image2d_t gate_left, __read_only image2d_t gate_right,
                                       __read_only image2d_t gate_top, __read_only image2d_t gate_bottom,
                                       __read_only image2d_t perforation_left,
                                       __read_only image2d_t perforation_right, __write_only image2d_t damage_mask,
                                       __global const overscan_params_t* params) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  (void)inTexture;
  const int x = t.gid.x, y = t.gid.y, W = t.size.x, H = t.size.y;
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

  const float m = clamp(1.0f - (m_r + m_l), 0.0f, 1.0f);
  write_image(damage_mask, (float4)(m, m, m, 1.0f), t.gid);
  write_image(outTexture, c, t.gid);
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
  const float4 ov = overscan_sample(overlay, u, v, o);
  const float4 r = base + (ov - base) * ov.w;
  const float4 blended = blend_normal(base, (float4)(r.xyz, opacity));
  write_image(destination, (float4)(base.xyz + (blended.xyz - base.xyz) * clamp(opacity, 0.0f, 1.0f), blended.w),
              t.gid);
}
