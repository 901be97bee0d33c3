// Total impact: the film look mixed with the pipeline's input picture, whose alpha it keeps.

// Not clamped: an opacity beyond 1 extrapolates away from the input. Weighted sum rather than
// input + (look - input) * opacity: at opacity 1 the look comes out exactly, however far the
// input lies beyond the look (a difference with it would cancel the look to 0).
#define QVRT_OUTPUT_BLEND(V, C3, C4)                                                             \
  QVRT_FUNC C4 output_blend_color(C4 look, C4 input, float opacity) {                           \
    return with_alpha(add(scale(rgb_of(look), opacity), scale(rgb_of(input), 1.0f - opacity)), input.w); \
  }
QVRT_PIXEL_AND_LANES(QVRT_OUTPUT_BLEND)
#undef QVRT_OUTPUT_BLEND

__kernel void kernel_lumidrex_output_blend(__read_only image2d_t inTexture, __write_only image2d_t outTexture,
                                           __read_only image2d_t source, float opacity) {
  const Texel2d t = texel_of(outTexture);
  if (!get_texel_boundary(t)) return;
  const float4 look = sampled_color(inTexture, t.size, t.gid);
  const float4 input = sampled_color(source, t.size, t.gid);
  write_image(outTexture, output_blend_color(look, input, opacity), t.gid);
}
