// Film print: the print LUT of the print settings, rendered from an identity LUT, and the frame
// pass that looks every pixel up in it.

__kernel void kernel_film_print_lut(__read_only image3d_t source, __write_only image3d_t destination,
                                    float effective_exposure, uint print_film_emulation, float effective_contrast,
                                    float print_density, float color_density, QVRT_PrintExposureModel model) {
  const Texel3d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 identity = read_image(source, t.gid);
  const QVRT_PrintExposureSolver exposure =
      make_print_exposure_solver(effective_exposure, print_film_emulation != 0u, model);
  const float3 exposed = solve_print_exposure_value(exposure, identity.xyz);
  // Over the identity at full opacity: clamped to [0, 1], alpha 1.
  const float3 printed = blend(identity, (float4)(exposed, 1.0f), QVRT_Normal, 1.0f).xyz;
  const QVRT_PrintContrastSolver contrast = make_print_contrast_solver(effective_contrast, print_density);
  const float4 c = print_color_density((float4)(solve_print_contrast_value(contrast, printed), 1.0f), color_density);
  write_image(destination, (float4)(c.xyz, 1.0f), t.gid);
}

// The colour with the print LUT's value l at it, mixed by the opacity; alpha kept.
#define QVRT_FILM_PRINT(V, C3, C4)                                                 \
  QVRT_FUNC C4 film_print_color(C4 c, C4 l, float opacity) {                      \
    return with_alpha(mix(rgb_of(c), rgb_of(l), opacity), c.w);                   \
  }
QVRT_PIXEL_AND_LANES(QVRT_FILM_PRINT)
#undef QVRT_FILM_PRINT

// The LUT is read at the colour itself (no half-texel shift) with mirrored repeat; alpha kept.
__kernel void kernel_film_print(__read_only image2d_t source, __write_only image2d_t destination,
                                __read_only image3d_t DLut, float opacity) {
  const Texel2d t = texel_of(destination);
  if (!get_texel_boundary(t)) return;
  const float4 c = sampled_color(source, t.size, t.gid);
  const float4 l = read_image(DLut, c.xyz);
  write_image(destination, film_print_color(c, l, opacity), t.gid);
}
