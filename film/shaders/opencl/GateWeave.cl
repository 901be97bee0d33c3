// Gate weave: the picture resampled with a small zoom, rotation about the centre and offset.

// Pixel gid of a destination of size from the source moved by the weave; c and s are the cosine
// and sine of its angle.
QVRT_FUNC void gate_weave_pixel(__read_only image2d_t source, __write_only image2d_t destination, int2 gid,
                                int2 size, float scale, float x, float y, float c, float s) {
  const float aspect = (float)size.x / (float)size.y;
  float2 uv = convert_float2(gid) / convert_float2(size) - 0.5f;
  uv.y /= aspect;
  uv *= scale;
  uv = (float2)(c * uv.x + s * uv.y, -s * uv.x + c * uv.y);
  uv.y *= aspect;
  const float2 p = uv + (float2)(x, y) + 0.5f;
  // Where the weave leaves the frame the gate shows: opaque black.
  const bool inside = p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
  write_image(destination, inside ? read_image(source, p) : (float4)(0.0f, 0.0f, 0.0f, 1.0f), gid);
}

__kernel void kernel_gate_weave(__read_only image2d_t source, __write_only image2d_t destination, float scale, float x,
                                float y, float angle) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  float c;
  const float s = sincos(angle, &c);
  gate_weave_pixel(source, destination, t.gid, t.size, scale, x, y, c, s);
}

// The same for a run of GATE_WEAVE_RUN pixels of a row per work item: the angle's sine and
// cosine once per run.
#define GATE_WEAVE_RUN 8
__kernel void kernel_gate_weave_runs(__read_only image2d_t source, __write_only image2d_t destination, float scale,
                                     float x, float y, float angle) {
  const int2 size = (int2)(get_image_width(destination), get_image_height(destination));
  const int x0 = (int)get_global_id(0) * GATE_WEAVE_RUN, row = (int)get_global_id(1);
  if (x0 >= size.x || row >= size.y) return;
  float c;
  const float s = sincos(angle, &c);
  const int end = min(x0 + GATE_WEAVE_RUN, size.x);
  for (int px = x0; px < end; ++px) gate_weave_pixel(source, destination, (int2)(px, row), size, scale, x, y, c, s);
}
#undef GATE_WEAVE_RUN
