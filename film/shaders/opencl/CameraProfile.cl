// The camera profile: the unclamped source colour is the normalised coordinate of a trilinear,
// mirrored lookup in the profile's 3D LUT; alpha kept.

__kernel void kernel_lumidrex_camera_profile(__read_only image2d_t source, __write_only image2d_t destination,
                                             __read_only image3d_t camera_lut) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination, (float4)(read_image(camera_lut, c.xyz).xyz, c.w), t.gid);
}
