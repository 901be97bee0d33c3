// Vignette: an exposure change in stops along a falloff between two distances from a centre,
// measured in frame heights and stretched into an ellipse by the ratio.

// Pixel gid (colour c) of a frame of size with the vignette of these arguments (those of
// kernel_vignette) applied.
QVRT_FUNC float4 vignette_color(float4 c, int2 gid, int2 size, float2 center_point, float start_point,
                                float end_point, float exposure, float ratio, float opacity, int gate_height,
                                int gate_offset_y, int gate_border_y, float2 roi_min, float2 roi_max) {
  const float2 wh = convert_float2(size);

  float2 region = roi_max - roi_min;
  if (region.x <= 0.0f || region.y <= 0.0f || roi_min.x < 0.0f || roi_min.y < 0.0f || roi_max.x > 1.0f ||
      roi_max.y > 1.0f) {
    roi_min = (float2)(0.0f);
    region = (float2)(1.0f);
  }
  const float roi_w = fmax(region.x, 1e-8f), roi_h = fmax(region.y, 1e-8f);
  const float2 p = convert_float2(gid) + 0.5f;
  const float2 uv = roi_min + (p / wh) * region;

  const float scale_u = (roi_h * wh.x) / fmax(roi_w * wh.y, 1e-8f);
  const float2 ellipse = ratio < 0.0f ? (float2)(1.0f, 1.0f - ratio) : (float2)(1.0f + ratio, 1.0f);
  const float2 f = (float2)(scale_u, 1.0f) * ellipse;
  const float2 coords = uv * f;
  float2 centre = center_point * f;

  // Inside a gate the centre follows the frame's vertical border; no shift without a gate.
  const float full_height = wh.y / roi_h;
  const float y_full = p.y / roi_h + roi_min.y * full_height;
  const float shift = ((float)(gate_height + gate_border_y) / fmax(full_height, 1e-8f)) * f.y;
  if (y_full < (float)gate_offset_y) centre.y -= shift;
  else if (y_full >= (float)(gate_height + gate_offset_y)) centre.y += shift;

  const float falloff = smoothstep(start_point, end_point, distance(coords, centre));
  const float3 rgb = mix(c.xyz, c.xyz * exp2(exposure), falloff);
  return blend(c, (float4)(rgb, c.w), QVRT_Normal, opacity);
}

__kernel void kernel_vignette(__read_only image2d_t source, __write_only image2d_t destination, float2 center_point,
                              float start_point, float end_point, float exposure, float ratio, float opacity,
                              int gate_height, int gate_offset_y, int gate_border_y, int gate_left, int gate_right,
                              float2 roi_min, float2 roi_max) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  (void)gate_left;
  (void)gate_right;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination,
              vignette_color(c, t.gid, t.size, center_point, start_point, end_point, exposure, ratio, opacity,
                             gate_height, gate_offset_y, gate_border_y, roi_min, roi_max),
              t.gid);
}
