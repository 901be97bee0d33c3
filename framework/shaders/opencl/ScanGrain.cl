// Scan grain: gradient noise per frame pixel, sized against the frame, laid over it by tone.
// The rotation comes from a timer per pixel colour; `rotation` takes no part.

__kernel void kernel_scan_grain(__read_only image2d_t inTexture, __write_only image2d_t outTexture, float scale,
                                float amount, float shadows, float midtones, float highlights, float cluster_size,
                                uint colored, float color, float rotation, float _timer) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  (void)rotation;
  const float4 c = sampled_color(inTexture, t.size, t.gid);
  const float4 s = snoise(_timer, c);
  const float timer = 0.01f * _timer + 0.99f * (s.x + s.y + s.z + s.w) / 4.0f;

  const float width = (float)t.size.x, height = (float)t.size.y;
  const float2 uv = get_texel_coords(t);
  const float2 m = (float2)(width / scale, height / scale);
  const float unit = cluster_size / 256.0f;
  const float3 offsets = (float3)(1.425f, 3.892f, 5.835f);

  const float2 pr = coord_rot(uv, timer + offsets.x, width, height) * m;
  float3 noise = (float3)(pnoise3D((float3)(pr, 0.0f), timer, unit));
  if (colored != 0) {
    const float2 pg = coord_rot(uv, timer + offsets.y, width, height) * m;
    const float2 pb = coord_rot(uv, timer + offsets.z, width, height) * m;
    noise.y = mix(noise.x, pnoise3D((float3)(pg, 1.0f), timer, unit), color);
    noise.z = mix(noise.x, pnoise3D((float3)(pb, 2.0f), timer, unit), color);
  }
  const float4 out = grain_tone_overlay(c, noise + 0.5f, amount, shadows, midtones, highlights, 1.0f);
  write_image(outTexture, (float4)(out.xyz, 1.0f), t.gid);
}
