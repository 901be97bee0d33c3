// Print saturation: the colour composited over its luma grey, alpha 1.

#define QVRT_FILM_SATURATION(V, C3, C4)                                                    \
  QVRT_FUNC C4 adjust_print_saturation(C4 c, float level, float saturation) {             \
    const C3 rgb = rgb_of(c);                                                             \
    const V grey = dot(rgb, kIMP_Y_YCbCr_factor);                                         \
    return blend(with_alpha(mix(color3(grey, grey, grey), rgb, level), (V)(1.0f)), c, QVRT_Normal, saturation); \
  }
QVRT_PIXEL_AND_LANES(QVRT_FILM_SATURATION)
#undef QVRT_FILM_SATURATION

__kernel void kernel_film_saturation(__read_only image2d_t source, __write_only image2d_t destination, float level,
                                     float saturation) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  write_image(destination, adjust_print_saturation(c, level, saturation), t.gid);
}
