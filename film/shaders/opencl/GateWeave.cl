// Gate weave: the picture resampled with a small zoom, rotation about the centre and offset.

__kernel void kernel_gate_weave(__read_only image2d_t source, __write_only image2d_t destination, float scale, float x,
                                float y, float angle) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float aspect = (float)t.size.x / (float)t.size.y;
  float2 uv = convert_float2(t.gid) / convert_float2(t.size) - 0.5f;
  uv.y /= aspect;
  uv *= scale;
  float c;
  const float s = sincos(angle, &c);
  uv = (float2)(c * uv.x + s * uv.y, -s * uv.x + c * uv.y);
  uv.y *= aspect;
  const float2 p = uv + (float2)(x, y) + 0.5f;
  // Where the weave leaves the frame the gate shows: opaque black.
  const bool inside = p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
  write_image(destination, inside ? read_image(source, p) : (float4)(0.0f, 0.0f, 0.0f, 1.0f), t.gid);
}
